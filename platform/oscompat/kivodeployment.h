#pragma once
// Deployment settings: the keys, cipher texts, signatures, collector addresses, access tokens,
// default application ids and web sites of a build live in one read-only ini file that comes with
// the program (group "deployment"), never in code.
//
// The file is the program's data file "rilo-deployment.ini" (kivoProgramDataFile: beside the
// program in a build folder, in share/<name>/ when installed); RILO_DEPLOYMENT_FILE names
// another one (tests use their own; the server's service names the one of its config folder). It is read once, on first use, which may come before the application
// object exists. A missing key is "not configured": the value is empty.

#include <QString>
#include <QVariant>

// Empty when the program's folder cannot be told (nothing is read then).
QString kivoDeploymentFile();
QVariant kivoDeploymentValue(const QString &key, const QVariant &fallback = QVariant());
QString kivoDeploymentText(const QString &key);
bool kivoDeploymentHas(const QString &key);
// Tests: forget what was read, so the next use reads the (new) file again.
void kivoReloadDeployment();
