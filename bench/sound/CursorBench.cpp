// Play-cursor accuracy. Offline, the reported cursor is compared with the exact number of source
// frames the mixer consumed. In real time, a simulated sound card pulls 480 frames every 10 ms
// (absolute deadlines) and plays sample i at t0 + i / 48000 after one buffer of latency, so the
// audible position at any instant is known exactly; the interpolated cursor is compared with it,
// next to the raw mixing cursor (which moves once per callback) as the reference of the same run.
// Finally SDL's silent driver shows how steady its own pacing is.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <atomic>
#include <vector>

#include "os/AudioDevice.h"

namespace {

// kFrames is 441000 source frames, which is 10 s at 44.1 kHz, and every looping voice here plays
// that length.
constexpr uint32_t kSourceRate = 44100;
constexpr uint32_t kFrames = kSourceRate * 10;

std::unique_ptr<OsAudioVoice> LoopingVoice(OsAudioDevice& device) {
    // Four bytes per frame (two 16-bit channels), so each byte position from the cursor is divided
    // by 4 to give frames.
    auto voice = device.CreateVoice({2, kSourceRate, 16}, kFrames * 4, 0);
    voice->Play(true);
    return voice;
}

void Offline() {
    OsAudioConfig config;
    config.output = OsAudioOutput::Offline;
    auto device = OsAudioDevice::Open(config, {2, 48000, 16});
    device->Start();
    auto voice = LoopingVoice(*device);
    // A fixed seed makes the pull sizes the same on every run.
    std::mt19937 rng(7);
    std::vector<int16_t> out(4096 * 2);
    // Source frames per output frame in 32.32 fixed point: 44100 << 32 / 48000 truncates to
    // 3946001203.
    const uint64_t step = (uint64_t(kSourceRate) << 32) / 48000;
    uint64_t rendered = 0;
    uint64_t worst = 0;
    const int checks = 20000;
    for (int i = 0; i < checks; ++i) {
        // Each pull is 1 to 4096 frames, which always fits in out (4096 stereo frames).
        const uint32_t n = 1 + rng() % 4096;
        device->Render(out.data(), n);
        rendered += n;
        // Frames consumed by the source: 48000 rendered frames give 44099 here, one under 44100
        // because step was truncated; modulo kFrames follows the loop.
        const uint64_t exact = ((rendered * step) >> 32) % kFrames;
        const uint64_t got = voice->GetCurrentPosition() / 4;
        // Absolute distance in frames between the reported cursor and the exact count.
        worst = std::max(worst, got > exact ? got - exact : exact - got);
    }
    std::printf("offline: %d random pulls, %.1f s of audio: worst cursor error %llu frames\n", checks,
                double(rendered) / 48000, (unsigned long long)worst);
}


struct Errors {
    double mean, p99, max;
};

// Takes e by value so it can take the absolute value of each error and sort it in place. The p99
// entry is at floor(size * 0.99): with 100 readings that is index 99, which is also the max.
Errors Summarise(std::vector<double> e) {
    double sum = 0;
    for (double& v : e) {
        v = std::fabs(v);
        sum += v;
    }
    std::sort(e.begin(), e.end());
    return {sum / double(e.size()), e[size_t(double(e.size()) * 0.99)], e.back()};
}

void Simulated() {
    constexpr uint32_t kChunk = 480;
    auto mixer = std::make_shared<OsAudioMixer>(48000);
    // One mixer pull is 480 frames, 10 ms at 48 kHz.
    mixer->SetClock(true, kChunk);
    OsAudioVoice voice(mixer, {2, kSourceRate, 16}, kFrames * 4, 0);
    voice.Play(true);
    std::atomic<bool> stop{false};
    const auto t0 = std::chrono::steady_clock::now();
    // Deadlines are counted from t0 (t0 + k * 10 ms), so a late wake-up is not carried into later
    // pulls and the card keeps the exact 48 kHz pace.
    std::thread card([&] {
        std::vector<int16_t> out(kChunk * 2);
        for (uint64_t k = 0; !stop.load(); ++k) {
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(k * 10000));
            mixer->Mix(out.data(), kChunk, OsAudioMixer::NowNs());
        }
    });
    // Lets the card make a few pulls before any reading is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<double> smoothErr, rawErr;
    const double ratio = double(kSourceRate) / 48000;
    double lastIdeal = 0;
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3)) {
        const auto before = std::chrono::steady_clock::now();
        const double s = voice.GetCurrentPosition() / 4.0;
        const double m = voice.GetMixPosition() / 4.0;
        const auto after = std::chrono::steady_clock::now();
        // The reading time is the midpoint of the two clock reads around the calls, so half the
        // time the reads took cancels out.
        const double t = std::chrono::duration<double>(before - t0).count() / 2 +
                         std::chrono::duration<double>(after - t0).count() / 2;
        // Audible output frame is t * 48000 minus one 480-frame buffer of latency, scaled to
        // source frames: at t = 1 s that is 47520 * 0.91875 = 43659.
        const double ideal = std::fmod((t * 48000 - kChunk) * ratio, kFrames);
        if (ideal < lastIdeal) break;  // keep clear of the loop's wrap
        lastIdeal = ideal;
        // Errors in milliseconds of source audio: 44.1 frames make 1 ms.
        smoothErr.push_back((s - ideal) * 1000 / kSourceRate);
        rawErr.push_back((m - ideal) * 1000 / kSourceRate);
        // 700 µs does not divide the 10 ms pull period evenly, so readings fall at many different
        // points between pulls.
        std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
    stop = true;
    card.join();
    const Errors a = Summarise(smoothErr);
    const Errors b = Summarise(rawErr);
    std::printf("simulated card (10 ms pulls, one buffer of latency), %zu readings:\n", smoothErr.size());
    std::printf("  interpolated cursor: mean %.3f ms, p99 %.3f ms, max %.3f ms from the audible position\n", a.mean,
                a.p99, a.max);
    std::printf("  raw mixing cursor:   mean %.3f ms, p99 %.3f ms, max %.3f ms (reference)\n", b.mean, b.p99, b.max);
    // The floor on the divisor keeps a zero raw error from dividing by zero.
    std::printf("  ratio of mean errors: %.3f\n", a.mean / std::max(b.mean, 1e-9));
}

struct Fit {
    double slope, maxAbs, p99;
};

// Least-squares line through (t, pos) and the residuals in milliseconds of source audio.
Fit Residuals(const std::vector<double>& t, const std::vector<double>& pos) {
    const double n = double(t.size());
    double st = 0, sp = 0, stt = 0, stp = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        st += t[i];
        sp += pos[i];
        stt += t[i] * t[i];
        stp += t[i] * pos[i];
    }
    // The ordinary least-squares slope, (n * Σtp - Σt * Σp) / (n * Σt² - (Σt)²), in source frames
    // per second; the intercept comes next.
    const double slope = (n * stp - st * sp) / (n * stt - st * st);
    const double icept = (sp - slope * st) / n;
    std::vector<double> r;
    // Absolute distance of each reading from the fitted line, in milliseconds of source audio.
    for (size_t i = 0; i < t.size(); ++i) r.push_back(std::fabs(pos[i] - (icept + slope * t[i])) * 1000 / kSourceRate);
    std::sort(r.begin(), r.end());
    // The p99 uses the same floor(size * 0.99) index as Summarise.
    return {slope, r.back(), r[size_t(double(r.size()) * 0.99)]};
}

void RealTime() {
    OsAudioConfig config;
    config.output = OsAudioOutput::Silent;
    auto device = OsAudioDevice::Open(config, {2, 48000, 16});
    // Open gives null when the driver cannot be opened, and this part is then skipped.
    if (!device) {
        std::printf("silent driver: could not open SDL's dummy audio driver\n");
        return;
    }
    device->Start();
    auto voice = LoopingVoice(*device);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<double> t, smooth, raw;
    const auto start = std::chrono::steady_clock::now();
    uint64_t lapsSmooth = 0, lapsRaw = 0;
    double lastSmooth = 0, lastRaw = 0;
    int backwards = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double s = voice->GetCurrentPosition() / 4.0;
        const double m = voice->GetMixPosition() / 4.0;
        // A drop of more than 1000 frames counts as the loop wrapping (for example 440900 to 200);
        // a smaller drop counts as a step back for the interpolated cursor.
        if (s + 1000 < lastSmooth) ++lapsSmooth;  // the 10 s loop wrapped
        else if (s < lastSmooth) ++backwards;
        // Only wraps are counted for the raw cursor; its small steps back are not counted.
        if (m + 1000 < lastRaw) ++lapsRaw;
        lastSmooth = s;
        lastRaw = m;
        t.push_back(now);
        // Adding one loop length for each wrap unwraps the positions, so the fitted line stays
        // straight across a wrap.
        smooth.push_back(s + double(lapsSmooth) * kFrames);
        raw.push_back(m + double(lapsRaw) * kFrames);
        std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
    const Fit a = Residuals(t, smooth);
    const Fit b = Residuals(t, raw);
    std::printf("silent driver, %zu samples over 3 s (source 44.1 kHz, output 48 kHz, %u-frame callbacks):\n", t.size(),
                480u);
    std::printf("  interpolated cursor: max %.2f ms, p99 %.2f ms off its line; clock %.4f x nominal; %d steps back\n",
                a.maxAbs, a.p99, a.slope / kSourceRate, backwards);
    std::printf("  raw mixing cursor:   max %.2f ms, p99 %.2f ms off its line (reference)\n", b.maxAbs, b.p99);
    std::printf("  (the line is the driver's own average pace: what is left is its pacing jitter)\n");
}

}  // namespace

int main() {
    // The three tests run one after another, and each opens its own device or mixer.
    Offline();
    Simulated();
    RealTime();
    return 0;
}
