#pragma once
// The fuzz entry of the sharing modules other members (and the own member's other clients)
// publish in a room (target "modules"): a room engine on its embedded default, entered as
// member "me", takes one module per input line, and the client reads each as the program does:
// a courseware module through the courseware's readers into a courseware model (its document,
// whiteboard, creator and scroll style, its page actions), a video sharing module through the
// video source factory's readers (its "video_metadata" and "sharing_params"); the room's own
// readers see every module as it is added (the local room looks for the documents of the own
// member's modules) and list the canvases of the room's modules.
//
// A line: its first byte picks the kind (bit 0: video sharing, else courseware), who made it
// (bit 1: the own member, else another), and the page permissions of the courseware model (bit
// 2); the next four bytes are the module's reserved value (big-endian); the rest is its content
// and, after the first tab, its extra information (the content again when there is no tab).
//
// Rules: a module's groups are those of its texts (the content's "file_metadata",
// "whiteboard_metadata" and "video_metadata" objects, the extra information's "sharing_params"),
// nothing else; the courseware model names the document, canvas and creator the groups name;
// the room's canvases are distinct, each the canvas of one of its courseware modules, one for
// each canvas its courseware modules name.

#include <cstddef>
#include <cstdint>

class KivoFuzzModules
{
public:
    static int read(const uint8_t *data, size_t size);

    KivoFuzzModules() = delete;
};
