#pragma once
// One advertisement banner as the backend configures it in the preference value "advertising":
// {"head_banner": {...}, "account_banner": {...}}, each banner object with the keys named below.
// "id" and "interval_time" are JSON strings holding decimal numbers (a JSON number reads as 0).

#include <QString>

class KivoAdverConfig
{
public:
    KivoAdverConfig();

    QString contentZh;        // "content_zh", rich text
    QString contentEn;        // "content_en"
    QString targetUrl;        // "target_url", opened from the banner
    bool showClose = true;    // "show_close": the banner has a close button
    int intervalTime = 1;     // "interval_time": seconds a closed banner stays hidden
    bool concurrentClose = false; // "concurrent_close": closing it closes it on every page
    // Carried by copies for the pages that show the banner; no configuration key sets it.
    bool enabled = true;
    int id = -1;              // "id"
};

// Reads the banner named by bannerKey ("head_banner" or "account_banner") from the JSON text.
// ok becomes true only when the banner was found; otherwise the defaults are returned.
KivoAdverConfig KivoParseJsonGetAdverConfig(const QString &json, const QString &bannerKey, bool &ok);
