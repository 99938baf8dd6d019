// A string list owned by a control (tab captions, notebook pages, drive
// names) that reports every change to it, after the change.
#pragma once

#include "platform/stringlist.h"

#include <functional>
#include <string>
#include <vector>

namespace kardeno {

class TControlStrings : public TStrings {
public:
    enum TChange { Inserted, Deleted, Replaced, Cleared };

    const char* ClassName() const override { return "TControlStrings"; }

    int Count() const override { return static_cast<int>(FItems.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& s) override;

    // Index is the line concerned (Cleared: -1).
    std::function<void(TChange change, int index)> OnChange;

private:
    void Check(int index) const;
    void Report(TChange change, int index) {
        if (OnChange) OnChange(change, index);
    }
    std::vector<std::string> FItems;
};

} // namespace kardeno
