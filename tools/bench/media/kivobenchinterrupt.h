#pragma once
// A bench stopped from outside (Ctrl+C or SIGTERM) ends as it ends by itself: every program it
// started, and what those started, ends at once (SIGKILL, as its driver objects end them: what
// they had lies in the bench's folders), the scratch folders it registered are removed (those
// asked to stay, with setAutoRemove(false), stay), and the bench then dies of the same signal.
// install() once, after the application object and before the first folder. The stop runs on
// that thread from its event loop (the benches' waits keep the loop running), so a stop during
// a blocking wait comes after it.

class QTemporaryDir;

class KivoBenchInterrupt
{
public:
    static void install();
    // A folder to remove on a stop; forget() it before it goes (its owner's destructor).
    static void watch(QTemporaryDir *folder);
    static void forget(QTemporaryDir *folder);
};
