// The scroll-bar and reduced-motion preferences: read when the control opens and whenever the
// desktop's theme or style changes, away from the user-interface thread, so
// that a stalled command never holds it; the answer applies when it comes.
#include <memory>

#include "driftpane/driftpane.h"
#include "host/services.h"
#include "scroller/scroller.h"

void Driftpane::ReadScrollbarPreference() {
    const Int32 read = ++PreferenceReads;
    struct Answers {
        bool alwaysShown = false;
        bool reducedMotion = false;
    };
    auto answers = std::make_shared<Answers>();
    host::services().RunInBackground(
        *this,
        [answers] {
            answers->alwaysShown = ScrollbarsAlwaysShown();
            answers->reducedMotion = host::services().ReducedMotion();
        },
        [this, answers, read] {
            if (read != PreferenceReads) return;
            ApplyScrollbarPreference(answers->alwaysShown);
            setReducedMotion(answers->reducedMotion);
        });
}

void Driftpane::ApplyScrollbarPreference(bool alwaysShown) {
    const bool hide = !alwaysShown;
    HideScrollers = hide;
    for (Scroller* s : {ScrollH.get(), ScrollV.get()}) {
        if (!s) continue;  // closed meanwhile
        const bool changed = s->Autohide != hide;
        s->Autohide = hide;
        if (!changed || !mbounds) continue;
        if (hide)
            s->Hide(false);  // fades out
        else
            s->Show(true);
    }
}

void Driftpane::AppearanceChanged() {
    if (IsOpen()) ReadScrollbarPreference();
}
