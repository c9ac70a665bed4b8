// The scroll-bar preference: read when the control opens and whenever the
// desktop's theme or style changes, away from the user-interface thread, so
// that a stalled command never holds it; the answer applies when it comes.
#include <memory>

#include "driftpane/driftpane.h"
#include "host/services.h"
#include "scroller/scroller.h"

void Driftpane::ReadScrollbarPreference() {
    const Int32 read = ++PreferenceReads;
    auto answer = std::make_shared<bool>(false);
    host::services().RunInBackground(
        *this, [answer] { *answer = ScrollbarsAlwaysShown(); },
        [this, answer, read] {
            if (read == PreferenceReads) ApplyScrollbarPreference(*answer);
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
