#pragma once
// One row of an attendee list: a member, a department, a section title (id -1) or a hint (id -2).

#include <QString>

struct KivoHierarchySearchItem
{
    bool locked = false; // the meeting's host
    bool isUser = true;
    bool checked = false;
    int id = 0;          // 0: a person known only by e-mail
    QString cellphone;
    QString countryCode;
    QString email;
    QString name;
};
