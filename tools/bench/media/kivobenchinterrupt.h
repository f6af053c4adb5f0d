#pragma once
// A bench stopped from outside (Ctrl+C, SIGTERM, a closed terminal) ends as it ends by itself:
// the programs it started get SIGTERM (SIGKILL after 3 s), the scratch folders it registered are
// removed (those asked to stay, with setAutoRemove(false), stay), and the bench then dies of the
// same signal. install() once, after the application object and before the first folder;
// everything else runs on the thread that installed it, from its event loop (the benches' waits
// keep that loop running).

class QTemporaryDir;

class KivoBenchInterrupt
{
public:
    static void install();
    // A folder to remove on a stop; forget() it before it goes (its owner's destructor).
    static void watch(QTemporaryDir *folder);
    static void forget(QTemporaryDir *folder);
};
