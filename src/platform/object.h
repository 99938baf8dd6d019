// The root of the object model and the common event types.
#pragma once

#include <functional>
#include <typeinfo>

namespace kardeno {

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    // The class name without namespace, as the framework reports it.
    virtual const char* ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

} // namespace kardeno
