#pragma once
// The fuzz entry of the client services' readers of rilo-server's replies (target "replies"):
// the preference service's (the server's configuration, a share link) and the document
// service's replies of the cloud disk (a folder's listing, a folder or a document made, a
// rename, a share). Its first byte picks the reply; the rest is the reply frame as the server
// sends it ({"id":7,"error":0,"text":"...",...}), read by the wire reader into the answer whose
// text the data-collection library hands the service's callback, as its remote face does. Each
// reply answers a request the service has pending, made afresh for every input.
//
// Rules: a reply completes its request exactly once, with the reply's error (a listing with an
// error delivers no document); the documents of a listing each have their own id; the server's
// configuration the service keeps is the reply's object when the reply is one without error,
// and stays what it was otherwise.

#include <cstddef>
#include <cstdint>

class KivoFuzzReplies
{
public:
    static int read(const uint8_t *data, size_t size);

    KivoFuzzReplies() = delete;
};
