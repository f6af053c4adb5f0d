#pragma once
// The fuzz entry of the description and candidates Janus hands a received stream (target
// "webrtc"): a subscriber's KivoWebRtcPeer (GStreamer's webrtcbin) is given the input's first
// part as Janus's offer (up to a line "--"), then every further line as a remote candidate (its
// first character the media line index). The peer has no local address: it gathers nothing and
// sends nothing.
//
// Rules: an answer, when webrtcbin makes one, has as many media lines as the offer (both as
// GStreamer's SDP reader reads them); no local candidate is handed out (none on an address not
// given).

#include <QByteArray>

class KivoFuzzWebRtc
{
public:
    static void run(const QByteArray &input);

    KivoFuzzWebRtc() = delete;
};
