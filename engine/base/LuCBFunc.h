// Engine foundation: callback objects that bind an owner object to one of its member functions.
#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

// The abstract callback: what holders store (a clone of what they were given) and invoke.
// Virtual operations in this order: Clone (a heap copy), Invoke, Owner.
template <class R, class... A>
class LuCallback {
public:
    virtual ~LuCallback() = default;
    virtual std::unique_ptr<LuCallback> Clone() const = 0;
    virtual R Invoke(A... args) = 0;
    virtual void* Owner() const = 0;

    R operator()(A... args) { return Invoke(std::forward<A>(args)...); }
};

template <class R>
using LuBaseCBFunc = LuCallback<R>;
template <class R, class A1>
using LuBaseCBFunc1 = LuCallback<R, A1>;
template <class R, class A1, class A2>
using LuBaseCBFunc2 = LuCallback<R, A1, A2>;
template <class R, class A1, class A2, class A3>
using LuBaseCBFunc3 = LuCallback<R, A1, A2, A3>;

[[noreturn]] inline void LuThrowInvalidCallback()
{
    throw std::logic_error("Invalid Callback");
}

// An owner pointer and a member function of it. A default-constructed one is empty and throws
// std::logic_error("Invalid Callback") when invoked.
template <class O, class R, class... A>
class LuMemberCallback : public LuCallback<R, A...> {
public:
    using Method = R (O::*)(A...);

    LuMemberCallback() = default;
    LuMemberCallback(O* owner, Method method) : owner_(owner), method_(method) {}

    std::unique_ptr<LuCallback<R, A...>> Clone() const override
    {
        return std::make_unique<LuMemberCallback>(*this);
    }
    R Invoke(A... args) override
    {
        if (owner_ == nullptr || method_ == nullptr)
            LuThrowInvalidCallback();
        return (owner_->*method_)(std::forward<A>(args)...);
    }
    void* Owner() const override { return owner_; }

private:
    O* owner_ = nullptr;
    Method method_ = nullptr;
};

template <class O, class R>
using LuCBFunc = LuMemberCallback<O, R>;
template <class O, class R, class A1>
using LuCBFunc1 = LuMemberCallback<O, R, A1>;
template <class O, class R, class A1, class A2>
using LuCBFunc2 = LuMemberCallback<O, R, A1, A2>;
template <class O, class R, class A1, class A2, class A3>
using LuCBFunc3 = LuMemberCallback<O, R, A1, A2, A3>;

// A callback made of any callable (a lambda, a free function); it has no owner.
template <class F, class R, class... A>
class LuFunctionCallback : public LuCallback<R, A...> {
public:
    explicit LuFunctionCallback(F function) : function_(std::move(function)) {}

    std::unique_ptr<LuCallback<R, A...>> Clone() const override
    {
        return std::make_unique<LuFunctionCallback>(*this);
    }
    R Invoke(A... args) override { return function_(std::forward<A>(args)...); }
    void* Owner() const override { return nullptr; }

private:
    F function_;
};

// LuMakeCallback<R, A...>(lambda): a callback object over a callable.
template <class R, class... A, class F>
LuFunctionCallback<F, R, A...> LuMakeCallback(F function)
{
    return LuFunctionCallback<F, R, A...>(std::move(function));
}

// A holder that owns a clone of the callback it was given. Invoking it while empty throws
// std::logic_error("Invalid Callback").
template <class R, class... A>
class LuCallbackSlot {
public:
    LuCallbackSlot() = default;
    LuCallbackSlot(const LuCallbackSlot& other) { Set(other.callback_.get()); }
    LuCallbackSlot& operator=(const LuCallbackSlot& other)
    {
        if (this != &other)
            Set(other.callback_.get());
        return *this;
    }
    LuCallbackSlot(LuCallbackSlot&&) noexcept = default;
    LuCallbackSlot& operator=(LuCallbackSlot&&) noexcept = default;

    // Stores a clone of callback; null empties the holder.
    void Set(const LuCallback<R, A...>* callback)
    {
        callback_ = callback != nullptr ? callback->Clone() : nullptr;
    }
    void Set(const LuCallback<R, A...>& callback) { callback_ = callback.Clone(); }
    void Clear() { callback_.reset(); }
    bool IsSet() const { return callback_ != nullptr; }
    const LuCallback<R, A...>* Get() const { return callback_.get(); }

    R Invoke(A... args) const
    {
        if (callback_ == nullptr)
            LuThrowInvalidCallback();
        return callback_->Invoke(std::forward<A>(args)...);
    }
    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

private:
    std::unique_ptr<LuCallback<R, A...>> callback_;
};
