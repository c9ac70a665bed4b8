// The scroll-bar and reduced-motion preferences: read once for every
// control of the process, away from the user-interface thread, so that a
// stalled command never holds it, and read again whenever the desktop's
// theme or style changes; the answer applies when it comes.
#include <memory>
#include <optional>
#include <string>

#include "driftpane/driftpane.h"
#include "driftpane/scrollmodel.h"
#include "host/services.h"
#include "scroller/scroller.h"

namespace driftpane {

namespace {

bool beginsWithAlways(const std::string& output) { return output.rfind("Always", 0) == 0; }

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

}  // namespace

std::optional<bool> Driftpane::ReadScrollbarsAlwaysShown(host::Services& sys) {
    // The system-wide preference where the system has one ("Always",
    // "Automatic" or "WhenScrolling"): any answer decides.
    const auto answer = sys.TryCommand("defaults", {"read", "-globalDomain", "AppleShowScrollBars"}, kPreferenceTimeout);
    if (!answer) return std::nullopt;
    if (!trimmed(*answer).empty()) return beginsWithAlways(*answer);
    // Without one, the desktop's equivalents: overlay scrolling switched off
    // means scroll bars that are always shown.
    if (trimmed(sys.Environment("GTK_OVERLAY_SCROLLING")) == "0") return true;
    const auto overlay =
        sys.TryCommand("gsettings", {"get", "org.gnome.desktop.interface", "overlay-scrolling"}, kPreferenceTimeout);
    if (!overlay) return std::nullopt;
    return trimmed(*overlay) == "false";
}

bool Driftpane::ScrollbarsAlwaysShown() { return ReadScrollbarsAlwaysShown(host::services()).value_or(false); }

void Driftpane::ReadScrollbarPreference() {
    if (PreferenceFollower) return;  // every new answer comes by itself
    PreferenceFollower = host::DesktopPreferences::Follow(
        [](host::Services& sys) {
            host::DesktopReading reading;
            reading.scrollbarsAlwaysShown = ReadScrollbarsAlwaysShown(sys);
            reading.reducedMotion = sys.ReadReducedMotion();
            return reading;
        },
        // Called while the follower lives, which the control holds until it
        // closes or is destroyed.
        [this](const host::DesktopAnswers& answers) {
            ApplyScrollbarPreference(answers.scrollbarsAlwaysShown);
            setReducedMotion(answers.reducedMotion);
        });
}

void Driftpane::ApplyScrollbarPreference(bool alwaysShown) {
    const bool hide = !alwaysShown;
    HideScrollers = hide;
    for (Scroller* s : {ScrollH.get(), ScrollV.get()}) {
        if (!s) continue;  // closed meanwhile
        const bool changed = s->Autohide != hide;
        s->Autohide = hide;
        if (!changed || !Scroll->HasBounds()) continue;
        if (hide)
            s->Hide(false);  // fades out
        else
            s->Show(true);
    }
}

void Driftpane::AppearanceChanged() {
    if (!IsOpen() || Life.Closed) return;
    host::DesktopPreferences::Changed();
    ReadScrollbarPreference();
}

}  // namespace driftpane
