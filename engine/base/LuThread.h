// Engine foundation: the thread base class of the game, wait and sound threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>

namespace os {
class Thread;
}

// A thread whose body is Execute. It is created suspended and starts with Resume. The owner
// asks it to stop with Terminate (the body polls Terminated), joins it with WaitFor and then
// destroys it. Flags shared between the two sides are atomics.
class LuThread {
public:
    LuThread();  // throws std::runtime_error("LuThread Create Error") when no thread can be made
    virtual ~LuThread();
    LuThread(const LuThread&) = delete;
    LuThread& operator=(const LuThread&) = delete;

    // Lets a suspended thread run. A resume that meets a running thread is remembered for its
    // next SuspendSelf, so a thread that suspends itself cannot miss it.
    void Resume();
    // The thread's return value once the body has ended. Throws
    // std::runtime_error("LuThread WaitFor Own") when called from the thread itself.
    int32_t WaitFor();

    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    bool Finished() const { return finished_.load(); }
    bool Suspended() const { return suspended_.load(); }
    bool IsCurrentThread() const;
    // The exception that ended Execute, if any.
    std::exception_ptr FatalException() const;
    int32_t ReturnValue() const { return returnValue_.load(); }
    void SetReturnValue(int32_t value) { returnValue_.store(value); }

protected:
    virtual void Execute() = 0;
    // Called by the thread itself: marks it suspended and blocks until the next Resume.
    void SuspendSelf();

private:
    void ThreadMain();

    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> suspended_{true};
    std::atomic<int32_t> returnValue_{0};
    std::exception_ptr fatalException_;  // written before finished_ is set
    std::unique_ptr<os::Thread> thread_;
};
