// Engine foundation: the thread base class on the os layer's threads.
#include "engine/base/LuThread.h"

#include "os/OsThread.h"

#include <stdexcept>
#include <system_error>

LuThread::LuThread()
{
    try {
        thread_ = std::make_unique<os::Thread>([this] { ThreadMain(); });
    } catch (const std::system_error&) {
        throw std::runtime_error("LuThread Create Error");
    }
}

LuThread::~LuThread()
{
    // A thread that never ran must not start now; one that ran has been joined by its owner.
    terminated_.store(true);
    thread_.reset();
}

void LuThread::ThreadMain()
{
    if (!terminated_.load()) {
        try {
            Execute();
        } catch (...) {
            fatalException_ = std::current_exception();
        }
    }
    finished_.store(true);
}

void LuThread::Resume()
{
    if (thread_->Resume() == 1)
        suspended_.store(false);
}

void LuThread::SuspendSelf()
{
    suspended_.store(true);
    thread_->SuspendSelf();
    suspended_.store(false);
}

int32_t LuThread::WaitFor()
{
    if (finished_.load())
        return returnValue_.load();
    if (thread_->IsCurrent())
        throw std::runtime_error("LuThread WaitFor Own");
    while (!thread_->Join(100))
        os::SleepMs(0);
    return returnValue_.load();
}

bool LuThread::IsCurrentThread() const
{
    return thread_->IsCurrent();
}

std::exception_ptr LuThread::FatalException() const
{
    return finished_.load() ? fatalException_ : nullptr;
}
