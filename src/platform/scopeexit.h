// TAtExit: runs a function when the enclosing scope ends, however it ends
// (return, exception). The function must not throw.
//
//     TAtExit done{[this] { bBusy = false; }};
#pragma once

namespace kardeno {

template <class F> struct TAtExit {
    F Fn;
    ~TAtExit() { Fn(); }
};
template <class F> TAtExit(F) -> TAtExit<F>;

} // namespace kardeno
