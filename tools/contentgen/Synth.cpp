/*
 * Turns a Score into stereo float samples by driving one FluidSynth instance that lives as long as
 * the Synth. The constructor sets up the engine and loads the font, and ok() tells whether both
 * worked. render() clears what the previous call left behind, sets up the channels, then
 * alternates between writing audio up to the next note event and sending that event. All calls
 * share the same engine state, so two threads must not render on one Synth at the same time.
 */
#include "Synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "Common.h"

namespace contentgen {

namespace {

void logError(int, const char* message, void*) { logLine(std::string("fluidsynth: ") + message); }

struct Event {
    size_t frame;
    int on;  // 0 note off, 1 note on: a key struck again on the beat it ends is first released
    int channel, key, velocity;
    bool operator<(const Event& o) const {
        return std::tie(frame, on, channel, key) < std::tie(o.frame, o.on, o.channel, o.key);
    }
};

size_t frameOf(double beat, double bpm) { return size_t(std::llround(beat * 60.0 / bpm * SAMPLE_RATE)); }

}  // namespace

// Members are destroyed in reverse order, so the synth goes before the settings it was built from,
// as FluidSynth requires.
struct Synth::Impl {
    std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings{nullptr, delete_fluid_settings};
    std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth{nullptr, delete_fluid_synth};
    int font = -1;
};

Synth::Synth(const std::string& soundfont) : impl_(std::make_unique<Impl>()) {
    // A null function silences these levels; panics and errors still reach the log.
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    for (int level : {FLUID_PANIC, FLUID_ERR}) fluid_set_log_function(level, logError, nullptr);
    impl_->settings.reset(new_fluid_settings());
    fluid_settings_t* s = impl_->settings.get();
    if (!s) return;
    // The synth takes these settings when it is created, so they must be in place before
    // new_fluid_synth.
    fluid_settings_setnum(s, "synth.sample-rate", SAMPLE_RATE);
    fluid_settings_setint(s, "synth.cpu-cores", 1);
    fluid_settings_setint(s, "synth.polyphony", 256);
    fluid_settings_setnum(s, "synth.gain", 0.5);
    // Chorus runs on a free clock that would differ from one repeat of a loop to the next.
    fluid_settings_setint(s, "synth.chorus.active", 0);
    fluid_settings_setint(s, "synth.reverb.active", 1);
    fluid_settings_setnum(s, "synth.reverb.room-size", 0.6);
    fluid_settings_setnum(s, "synth.reverb.damp", 0.4);
    fluid_settings_setnum(s, "synth.reverb.width", 0.9);
    fluid_settings_setnum(s, "synth.reverb.level", 0.6);
    impl_->synth.reset(new_fluid_synth(s));
    if (impl_->synth) impl_->font = fluid_synth_sfload(impl_->synth.get(), soundfont.c_str(), 1);
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
Synth::~Synth() = default;

bool Synth::ok() const { return impl_->synth && impl_->font >= 0; }

// Leaves out release and reverb, so callers add time for the tail; a score without notes gives 0.
size_t Synth::lastNoteEnd(const Score& score) {
    size_t end = 0;
    for (const Note& n : score.notes) end = std::max(end, frameOf(n.beat + n.length, score.bpm));
    return end;
}

Pcm Synth::render(const Score& score, size_t frames) {
    Pcm out;
    // Filled with zeros, so a synth that is not ok returns silence of the requested length.
    out.resize(frames);
    if (!ok()) return out;
    fluid_synth_t* fs = impl_->synth.get();
    // The reset silences the voices, but the reverb still rings with the sound before: let it die
    // away first, so every sound is the same whatever was rendered ahead of it.
    fluid_synth_system_reset(fs);
    {
        std::vector<float> l(4096), r(4096);
        // At most 107 blocks, just under 10 seconds, in case the tail never falls below the
        // threshold.
        for (int block = 0; block < 10 * SAMPLE_RATE / 4096; ++block) {
            fluid_synth_write_float(fs, 4096, l.data(), 0, 1, r.data(), 0, 1);
            float peak = 0;
            for (size_t i = 0; i < l.size(); ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
            if (peak < 1e-7f) break;
        }
    }
    // Controllers 7, 10, 91 and 93 are volume, pan, reverb send and chorus send. They follow the
    // reset, which would undo them.
    for (const Instrument& in : score.instruments) {
        fluid_synth_cc(fs, in.channel, 7, in.volume);
        fluid_synth_cc(fs, in.channel, 10, in.pan);
        fluid_synth_cc(fs, in.channel, 91, in.reverb);
        fluid_synth_cc(fs, in.channel, 93, 0);
        fluid_synth_program_change(fs, in.channel, in.program);
    }
    std::vector<Event> events;
    for (const Note& n : score.notes) {
        events.push_back({frameOf(n.beat, score.bpm), 1, n.channel, n.key, n.velocity});
        events.push_back({frameOf(n.beat + n.length, score.bpm), 0, n.channel, n.key, 0});
    }
    std::sort(events.begin(), events.end());

    size_t done = 0;
    auto run = [&](size_t until) {
        // Keeps the writes inside the buffers; events on the same frame get no audio between them.
        until = std::min(until, frames);
        while (done < until) {
            const int n = int(std::min<size_t>(until - done, 4096));
            fluid_synth_write_float(fs, n, out.l.data() + done, 0, 1, out.r.data() + done, 0, 1);
            done += size_t(n);
        }
    };
    for (const Event& e : events) {
        // Events are sorted, so nothing after this one can fall inside the requested length.
        if (e.frame >= frames) break;
        run(e.frame);
        if (e.on)
            fluid_synth_noteon(fs, e.channel, e.key, e.velocity);
        else
            fluid_synth_noteoff(fs, e.channel, e.key);
    }
    run(frames);
    return out;
}

}  // namespace contentgen
