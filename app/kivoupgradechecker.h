#pragma once

#include <QObject>

// Client-side upgrade check; holds only what its callers need so far.
class KivoUpgradeChecker : public QObject
{
    Q_OBJECT

public:
    explicit KivoUpgradeChecker(QObject *parent);
    ~KivoUpgradeChecker() override;

    // Whether the last reply demands a forced update of this version.
    bool isForceUpgradeRequired() const;
};
