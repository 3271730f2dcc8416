// The scripted-play trace: one JSON object a line for every screen, scene, text line, choice, song,
// ending, save, load and achievement, stamped with the frame number. Authors diff these files, so
// the keys, their order and the number formats never change.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TPlayTrace {
public:
    // One key and value of a trace line: a string or a number.
    struct Field {
        Field(const char* k, std::string_view v) : key(k), text(v), isText(true) {}
        Field(const char* k, const char* v) : key(k), text(v ? v : ""), isText(true) {}
        Field(const char* k, const std::string& v) : key(k), text(v), isText(true) {}
        Field(const char* k, int64_t v) : key(k), number(v) {}
        Field(const char* k, int32_t v) : key(k), number(v) {}
        const char* key;
        std::string text;
        int64_t number = 0;
        bool isText = false;
    };

    TPlayTrace() = default;
    ~TPlayTrace();
    TPlayTrace(const TPlayTrace&) = delete;
    TPlayTrace& operator=(const TPlayTrace&) = delete;

    // Starts writing to the file (replacing it); false with a reason when it cannot be created.
    bool Open(const std::string& path, std::string& error);
    // Writes into a string instead (tests).
    void OpenInMemory();
    void Close();
    bool Active() const { return active_.load(); }
    // What was written since OpenInMemory.
    std::string MemoryText();

    // The frame step sets the frame number each line carries.
    void SetFrame(int64_t frame) { frame_.store(frame); }
    int64_t Frame() const { return frame_.load(); }

    // A screen starts ("phase":"start") or ends ("phase":"end" with the action it ended with).
    // Names: title, adventure, music, ending, movie, config, save, album, sound, songselect,
    // songscore, nameentry, dialog, map.
    void UnitStart(const char* name);
    void UnitEnd(const char* name, int32_t action);
    void Scene(std::string_view name);
    void Text(std::string_view speaker, std::string_view text);
    void ChoiceShown(const std::vector<std::string>& options);
    void ChoiceTaken(int32_t chosen);
    void Song(std::string_view tag, int32_t gauge, int32_t score, int32_t result);
    void Ending(int32_t number);
    void Save(int32_t slot);
    void Load(int32_t slot);
    void Achievement(std::string_view id);
    // Any other event, with its fields in the order given.
    void Event(const char* event, const std::vector<Field>& fields);

    // JSON text of a string value, quotes included (UTF-8 kept, control characters escaped).
    static std::string Quote(std::string_view text);

private:
    void WriteLine(const std::string& line);

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool inMemory_ = false;
    std::string memory_;
    std::atomic<bool> active_{false};
    std::atomic<int64_t> frame_{0};
};

// The one trace of the process (inactive unless the game was started with --trace).
TPlayTrace& PlayTrace();
