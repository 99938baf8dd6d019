// A string list owned by a control (tab captions, notebook pages, drive
// names) that reports every change to it, after the change.
#pragma once

#include "platform/stringlist.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kardeno {

// What changed in a TControlStrings.
enum class TItemsChange { Inserted, Deleted, Put, Reset };

class TControlStrings : public TStrings {
public:
    using TChangeEvent = std::function<void(TItemsChange change, int index)>;
    explicit TControlStrings(TChangeEvent onChange) : FOnChange(std::move(onChange)) {}
    const char* ClassName() const override { return "TControlStrings"; }

    int Count() const override { return static_cast<int>(FItems.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& s) override;
    const std::vector<std::string>& Items() const { return FItems; }

private:
    void CheckIndex(int index) const;
    void Report(TItemsChange change, int index) {
        if (FOnChange) FOnChange(change, index);
    }
    std::vector<std::string> FItems;
    TChangeEvent FOnChange;
};

} // namespace kardeno
