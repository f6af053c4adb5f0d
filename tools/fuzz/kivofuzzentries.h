#pragma once
// The places where outside bytes enter the client, as functions of one byte buffer: the fuzz
// targets call them with generated input, and a normal test replays the stored corpus through
// the same functions.
//
// Each entry reads the input the way the program receives it and checks what must hold for
// any input (a framed message reads back as it was sent, a handed-over URL arrives whole); a
// broken rule aborts, like a crash, so the fuzzer keeps the input.
//
//   launchurl  first byte picks the way a launch URL arrives (command-line argument, datagram
//              as received, datagram that carries the secret, file-open event); the rest is
//              the URL, logged masked and given to the protocol parser.
//   condition  first byte picks the room snapshot (role and flags); the rest is a room-feature
//              or tool condition evaluated against it, and against the snapshot with every slot
//              the condition does not name changed.
//   records    first byte picks the reader (upgrade reply, account, member, conference,
//              organisation tree, banners, log masking of JSON, join reply, schedule list); the
//              rest is its JSON text.
//   peerframe  bytes as they arrive on the single-instance socket, read as the holder reads them
//              at each arrival: incomplete until the length and all its text are there, refused
//              once a length over the limit is there, the same message whatever follows it, and
//              read back the same once framed again (the socket itself: localpeer).
//   syncmessages  first byte picks what another member sent (a sharing module's content and
//              extra information, read plainly or by the courseware's readers; a custom
//              command to the meeting windows; the courseware's sync-open command; the
//              assistants' list); the rest is its text.
//   listings   a cloud disk's folder listing (JSON) read into the folder tree, and into the
//              tree of the move-to view with a folder of it being moved: that folder and every
//              folder below it cannot be picked, the others stay as they were.
//   roomtoken  a room token as the room engine reads it (base64url of compact JSON).
//   chat       first byte picks what a chat message's text is read for (its emoji tokens, danmaku
//              markers and escaped ampersands at every position; a system notice's JSON); the
//              rest is the text.
//   docsmeta   a document's record as the document store reads it from its folder (meta.json).
//   recorder   first byte picks what the recorder reads (its command line, one argument a line;
//              bytes from the client's socket; lines of its standard input); the rest is that.
//   json       any text, read by the JSON reader every outside JSON goes through (KivoFuzzJson).
//   modules    the sharing modules of a room, read by the courseware, the video sources and
//              the room's own readers (KivoFuzzModules).
//   signinpage what the WeChat sign-in page hands the client: the addresses it navigates to
//              (the redirect with the code) and its polling replies (KivoFuzzSignInPage).
//   docworker  an uploaded document as the document worker reads it: a PDF's pages, a
//              workbook's sheets, a picture's size and tiles (KivoFuzzDocWorker).
//   joinlinks  a text pasted into the meeting-number field of the quick-join page and of the
//              home window, each with its own reading (the page prefers a link's "rn" item, the
//              window the text's digits): a meeting number of 1 to 20 digits the text holds, or
//              nothing.
//   replies    the client services' readers of rilo-server's replies: the preference service's
//              and the cloud disk's (KivoFuzzReplies).
//   qrimage    first byte picks what the sign-in's QR image reader gets: the bytes a
//              server sends (nothing over its size or byte limits is read), or a QR code
//              of the rest's text drawn as a server would, as PNG or JPEG (read back whole).
//   client     what rilo-server sends a client in a meeting (KivoFuzzClient).
//   canvas     the drawings of other members (KivoFuzzCanvas).
//   janusmedia what Janus sends the client's media face (KivoFuzzJanusMedia).
//   webrtc     the description and candidates Janus hands a received stream (KivoFuzzWebRtc).
//   recordframes  first byte: the size of the pieces the bytes arrive in; the rest is what the
//              recorder sends the client: its frames come out whole and in order, nothing is
//              lost or made up, a negative length stops the reading there, and a report is
//              taken only when it holds what its type needs.
//   localpeer  bytes a second instance sends the single-instance holder over its local socket,
//              in pieces of every size: the holder takes exactly the framed message (acknowledged),
//              drops the connection of an oversized one, and takes nothing of a cut-off one.

#include <QStringList>

#include <cstddef>
#include <cstdint>

class KivoFuzzEntries
{
public:
    using Entry = int (*)(const uint8_t *data, size_t size);

    // The targets' names, in the order above.
    static QStringList targets();
    // The entry of a target; null for an unknown name.
    static Entry entry(const QString &target);

    static int launchUrl(const uint8_t *data, size_t size);
    static int condition(const uint8_t *data, size_t size);
    static int records(const uint8_t *data, size_t size);
    static int peerFrame(const uint8_t *data, size_t size);
    static int syncMessages(const uint8_t *data, size_t size);
    static int listings(const uint8_t *data, size_t size);
    static int roomToken(const uint8_t *data, size_t size);
    static int chat(const uint8_t *data, size_t size);
    static int docsMeta(const uint8_t *data, size_t size);
    static int recorder(const uint8_t *data, size_t size);
    static int json(const uint8_t *data, size_t size);
    static int client(const uint8_t *data, size_t size);
    static int canvas(const uint8_t *data, size_t size);
    static int janusMedia(const uint8_t *data, size_t size);
    static int webRtc(const uint8_t *data, size_t size);
    static int recordFrames(const uint8_t *data, size_t size);
    static int localPeer(const uint8_t *data, size_t size);
    static int modules(const uint8_t *data, size_t size);
    static int signInPage(const uint8_t *data, size_t size);
    static int docWorker(const uint8_t *data, size_t size);
    static int joinLinks(const uint8_t *data, size_t size);
    static int replies(const uint8_t *data, size_t size);
    static int qrImage(const uint8_t *data, size_t size);

    KivoFuzzEntries() = delete;
};
