#pragma once
// The fuzz entry of what the WeChat sign-in page hands the client (target "signinpage"), as
// the sign-in reads it (KivoWeChatSignInPage) for an authorisation address whose redirect is
// https://rilo.invalid/cb with state "S1" (the page itself a data: address of its own). The
// input's first byte picks what the rest is: the addresses the page navigates to, one a line
// (the redirect that carries the sign-in code among them), or the text of a reply to the page's
// polling (the scan state, "window.wx_errcode=...").
//
// Rules: a code is reported only for a navigation to the redirect address (scheme, host, port
// and path) whose state is the loaded one, and it is that navigation's code; every such
// navigation with a code is reported; a scan state is read only from a polling text that says
// "window.wx_errcode" first.

#include <cstddef>
#include <cstdint>

class KivoFuzzSignInPage
{
public:
    static int read(const uint8_t *data, size_t size);

    KivoFuzzSignInPage() = delete;
};
