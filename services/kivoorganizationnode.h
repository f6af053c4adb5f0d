#pragma once
// A node of the company's organisation tree (department or user). A node owns its children.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace AccountService {

class KivoOrganizationNode : public QObject
{
    Q_OBJECT

public:
    explicit KivoOrganizationNode(QObject *parent = nullptr);
    // Deletes the children first.
    ~KivoOrganizationNode() override;

    QString m_id; // for users: one leading character, then the numeric user id
    QString m_parentId;
    qint32 m_level = 1;
    QString m_name;
    QString m_cellphone;
    QString m_email;
    bool m_isUser = false;
    bool m_canModify = false;
    bool m_disabled = false;
    bool m_activated = false;
    qint32 m_memberCount = 0;
    QVector<KivoOrganizationNode *> m_children;
    bool m_checked = false;
    qint32 m_row = 0; // index in the parent's children

    // Fills the node from an organisation object and builds its subtree; an empty map
    // changes nothing.
    void fromMap(const QVariantMap &map);
    // Gives the child its row and appends it; the child's QObject parent is left alone.
    void appendChild(KivoOrganizationNode *child);
    KivoOrganizationNode *child(int index) const;
    int childCount() const { return m_children.size(); }
    int row() const { return m_row; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    // The QObject parent when it is a node, else null.
    KivoOrganizationNode *parentNode() const;
    QString avatarText() const;

private:
    Q_DISABLE_COPY(KivoOrganizationNode)
};

} // namespace AccountService
