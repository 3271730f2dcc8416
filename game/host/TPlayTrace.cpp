/*
 * Keeps the process's scripted-play trace, writing each event as one JSON line either to a file or
 * to an in-memory string. A mutex guards the sinks, while the atomic active_ lets callers skip
 * building a line without taking the lock. Open and OpenInMemory both call Close first, so at most
 * one sink receives lines. frame_ supplies the frame number on every line.
 */
#include "game/host/TPlayTrace.h"

#include <cerrno>
#include <cstring>

TPlayTrace& PlayTrace()
{
    static TPlayTrace trace;
    return trace;
}

TPlayTrace::~TPlayTrace()
{
    Close();
}

bool TPlayTrace::Open(const std::string& path, std::string& error)
{
    // Close runs first, so a failed fopen leaves the trace inactive rather than still writing to
    // the previous file.
    Close();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    file_ = file;
    active_.store(true);
    return true;
}

void TPlayTrace::OpenInMemory()
{
    Close();
    std::lock_guard<std::mutex> hold(mutex_);
    inMemory_ = true;
    memory_.clear();
    active_.store(true);
}

void TPlayTrace::Close()
{
    std::lock_guard<std::mutex> hold(mutex_);
    active_.store(false);
    // memory_ is not cleared here, so MemoryText still returns the text after Close; only
    // OpenInMemory empties it.
    inMemory_ = false;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::string TPlayTrace::MemoryText()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return memory_;
}

std::string TPlayTrace::Quote(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

void TPlayTrace::Event(const char* event, const std::vector<Field>& fields)
{
    if (!Active())
        return;
    // For example, Save(3) at frame 12 gives {"frame":12,"event":"save","slot":3}. Fields follow
    // in the order they were given.
    std::string line = "{\"frame\":" + std::to_string(frame_.load()) + ",\"event\":" + Quote(event);
    for (const Field& f : fields) {
        line += ',';
        line += Quote(f.key);
        line += ':';
        line += f.isText ? Quote(f.text) : std::to_string(f.number);
    }
    line += "}\n";
    WriteLine(line);
}

void TPlayTrace::WriteLine(const std::string& line)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (inMemory_) {
        memory_ += line;
    } else if (file_) {
        std::fwrite(line.data(), 1, line.size(), file_);
        // The file is flushed after every line so that lines already traced survive if the process
        // stops abruptly.
        std::fflush(file_);
    }
}

void TPlayTrace::UnitStart(const char* name)
{
    Event("unit", {{"name", name}, {"phase", "start"}});
}

void TPlayTrace::UnitEnd(const char* name, int32_t action)
{
    Event("unit", {{"name", name}, {"phase", "end"}, {"action", action}});
}

void TPlayTrace::Scene(std::string_view name)
{
    Event("scene", {{"name", name}});
}

void TPlayTrace::Text(std::string_view speaker, std::string_view text)
{
    Event("text", {{"speaker", speaker}, {"text", text}});
}

void TPlayTrace::ChoiceShown(const std::vector<std::string>& options)
{
    if (!Active())
        return;
    // Built by hand because a Field holds only a string or a number, not an array. For example,
    // "Yes" and "No" give "options":["Yes","No"].
    std::string list = "[";
    for (size_t i = 0; i < options.size(); ++i) {
        if (i)
            list += ',';
        list += Quote(options[i]);
    }
    list += ']';
    std::string line = "{\"frame\":" + std::to_string(frame_.load()) +
                       ",\"event\":\"choice\",\"options\":" + list + "}\n";
    WriteLine(line);
}

void TPlayTrace::ChoiceTaken(int32_t chosen)
{
    Event("choice", {{"chosen", chosen}});
}

void TPlayTrace::Song(std::string_view tag, int32_t gauge, int32_t score, int32_t result)
{
    Event("song", {{"tag", tag}, {"gauge", gauge}, {"score", score}, {"result", result}});
}

void TPlayTrace::Ending(int32_t number)
{
    Event("ending", {{"number", number}});
}

void TPlayTrace::Save(int32_t slot)
{
    Event("save", {{"slot", slot}});
}

void TPlayTrace::Load(int32_t slot)
{
    Event("load", {{"slot", slot}});
}

void TPlayTrace::Achievement(std::string_view id)
{
    Event("achievement", {{"id", id}});
}
