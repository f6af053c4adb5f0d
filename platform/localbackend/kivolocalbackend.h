#pragma once
// The shared local backend: one SQLite file in the folder the data-collection library is
// given, with a versioned schema (PRAGMA user_version), its migrations and seed data: a demo
// company with departments, members, meeting rooms with a few bookings, and two service plans.
// rilo-server may keep it in a PostgreSQL database instead (setStoreServer before open): the
// same schema, migrations and statements (KivoStoreDialect holds the few differences).
//
// The demo user signs in locally with the password of the deployment setting
// "local_demo_password" (stored only as a salted PBKDF2 hash); without that setting the demo
// user has no password and password sign-in fails.
//
// That is the embedded default's demo data. A store that strangers reach (rilo-server's) is
// made without the demo company (setDemoData(None)), and the deployment's demo password, which
// anyone who has the program may read, is never a password there: a demo user that has it loses
// it. A trial server's store (Trial) gets the demo company, and each of its members without a
// password (or with the deployment's) gets one made at random, written only to the owner-only
// file kDemoAccountsFile of the store folder (one "mail password" line each), never to a log.
//
// Every thread gets its own connection (database()). Statements bind their parameters; they
// are written so that SQLite and PostgreSQL both take them (upserts with ON CONFLICT, new ids
// with RETURNING, no SQLite-only functions).
//
// A store in a SQLite file whose disk refused a write or a sync has failed for good: the pages
// the disk refused may be missing from the file while reading it still shows them, and a later
// sync may succeed without writing them, so that everything committed after them would be lost
// at the next start. failStore() marks the open store so (an I/O error SQLite reports on a
// statement, or on a commit given to noteError(), marks it by itself). From then on no
// connection of the process writes to it, whichever thread and whoever asks: a statement that
// would write is refused (exec() false) and counted for its thread (writesRefused()), reads go on.
// The first mark is told once: through the failure notice when one is set, else as an error
// line of the store's own. The file's log is left as it is when the connections close (not
// copied into the file): the next opening reads it up to the first page its checks refuse.
// Opening a store again starts afresh. A PostgreSQL store is never marked: its commits are
// durable when they are answered.

#include "platform/localbackend/kivostoreserver.h"

#include <QByteArray>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QSqlError;

class KivoLocalBackend
{
public:
    static constexpr int kSchemaVersion = 12;
    static constexpr quint32 kDemoCompanyId = 1001;
    static constexpr quint32 kDemoUserId = 10001;
    static constexpr const char *kDemoAccountsFile = "demo-accounts.txt";

    enum class DemoData { Embedded, None, Trial };
    // Which demo data the stores opened from now on get (Embedded unless set).
    static void setDemoData(DemoData demo);

    // Opens (creating and migrating) "<folder>/rilo-local.sqlite". The folder is owner-only
    // (0700), the file and its journals too (0600). False when the folder or the file cannot
    // be used.
    // With a store server set, open() opens that PostgreSQL database instead (creating and
    // migrating its schema); the folder still holds the library's own files.
    static bool open(const QString &folder);
    // Leaves the open of the store in `folder` for later: nothing is read, written or loaded
    // (neither the SQL driver nor SQLite) until the first use of the store on any thread
    // (isOpen(), database() and all that runs statements), which opens it at once; a thread
    // that finds another one opening it waits for that open. `done` runs on the thread that
    // opened it, with open()'s result, before any other thread uses the store.
    static void openLater(const QString &folder, std::function<void(bool)> done = {});
    // Whether an open left for later still waits.
    static bool isPending();
    // Where the next open() keeps the store: a PostgreSQL database, or (nothing set) the file.
    static void setStoreServer(const KivoStoreServer &server);
    static KivoStoreServer storeServer();
    // Why the last open() failed (the driver's text, which never holds the password).
    static QString openError();
    // Closes the store (a store left for later is never opened).
    static void close();
    // Opens a store left for later first.
    static bool isOpen();
    // The SQLite file, or the PostgreSQL database's address (without password).
    static QString databaseFile();
    static QString fileNameIn(const QString &folder);
    // This thread's connection to the open file; invalid when none is open.
    static QSqlDatabase database();
    // Ends this thread's statements and connections to the store (whether or not it is still
    // open), on this thread. A thread that used the store calls it before it ends: what it left
    // would otherwise go as the thread ends, which can be after those waiting for it went on
    // (and closed the connection under it at the end of the program).
    static void endThread();
    // The schema version of a database (0 for an empty or new one).
    static int schemaVersionOf(QSqlDatabase db);

    // Runs one statement with bound values; rows as maps (column name -> value). lastInsertId
    // is SQLite's only: a new id that PostgreSQL must give back too comes with RETURNING id.
    // On SQLite the statement stays prepared on this thread's connection for the next run of
    // the same text (reset once it returned: it holds no read of the store).
    static bool exec(const QString &sql, const QVariantList &values = QVariantList(),
                     QList<QVariantMap> *rows = nullptr, QVariant *lastInsertId = nullptr, int *changed = nullptr);
    // Why the last exec() on this thread that failed did (the statement's own error).
    static QString lastExecError();
    // Runs one statement; the number of rows it changed, -1 when it failed.
    static int changeCount(const QString &sql, const QVariantList &values = QVariantList());
    static QVariantMap row(const QString &sql, const QVariantList &values = QVariantList());
    static QList<QVariantMap> rows(const QString &sql, const QVariantList &values = QVariantList());

    // The open SQLite store has failed for good (see above): true when this call marked it (the
    // notice is told), false when it had failed before or is no SQLite file.
    static bool failStore(const QString &why);
    static bool storeFailed();
    // An error of a statement or a commit on the open store: an I/O error of its SQLite file
    // fails the store. True when the store has failed (now or before).
    static bool noteError(const QSqlError &error);
    // The statements of this thread that the failed store refused, since the thread began.
    static quint64 writesRefused();
    // Tells the first failure of a store (its file and why; on the thread that found it). Null:
    // the store's own error line.
    using FailureNotice = std::function<void(const QString &store, const QString &why)>;
    static void setFailureNotice(FailureNotice notice);

    // Passwords: PBKDF2-HMAC-SHA256 with a random salt, both kept as hex.
    static QByteArray newSalt();
    static QByteArray passwordHash(const QString &password, const QByteArray &saltHex);
    static bool checkPassword(const QString &password, const QByteArray &saltHex, const QByteArray &hashHex);
    // A password made at random: 12 letters and digits, both in it (what the sign-in page takes).
    static QString randomPassword();

    // The name a cloud-disk file or folder, and an uploaded document, may get: not empty, no
    // path separator, not "." or "..", no control character, no line or paragraph separator, no
    // character that turns the direction of the text around it (the bidirectional embeddings,
    // overrides and isolates, which make "report\u202Efdp.exe" show as "reportexe.pdf"), no space
    // at either end, at most kMaxFileNameBytes in UTF-8 (what a file system takes for one name,
    // so that a file can always be saved under its name).
    static constexpr int kMaxFileNameBytes = 255;
    static bool validFileName(const QString &name);

    // The docs id of a cloud-disk share token that has not expired; empty otherwise.
    static QString resolveShareToken(const QString &token, QString *fileId = nullptr);
    // Whether a member (its id as text; empty: nobody signed in) reaches a document through the
    // cloud disk: a file of the member's own space, of its company's space or of this device's
    // space holds that docs id. deviceSpace false leaves this device's space out (a server
    // has no such device: its members reach only their own and their company's files).
    static bool mayReadDocument(const QString &docsId, const QString &memberId, bool deviceSpace = true);

    // What the document library made of a converted document: its page count, the size of its
    // first page (pixels), the address it is served from and who uploaded it (the library's
    // user id). Recorded once the conversion is done; false for a document without pages or
    // size, or when the store cannot be written.
    static bool recordDocument(const QString &docsId, int pageCount, const QSize &pageSize, const QString &url,
                               const QString &uploader = QString());
    // The uploader recorded for a docs id; empty when unknown (also for documents recorded
    // before uploaders were kept).
    static QString uploaderOf(const QString &docsId);
    // False when nothing is recorded for the docs id.
    static bool documentOf(const QString &docsId, int *pageCount, QSize *pageSize, QString *url);

    // Key-value store (the client's cache and the library's own settings).
    static bool setValue(const QString &table, const QString &key, const QString &value);
    static QString value(const QString &table, const QString &key, bool *found = nullptr);

private:
    // Test face (KivoLocalBackendTesting): the rounds passwords are hashed with (kept only as long
    // as the process, so that a test or fuzz target that signs in many times need not wait for
    // the real count; a hash made with other rounds matches nothing of a real store), and SQLite
    // connections opened from now on that commit without waiting for the disk.
    static void setPasswordRounds(int rounds);
    static void setCommitsWithoutSync(bool on);
    friend class KivoLocalBackendTesting;

    static bool openServer();
    static bool openedDatabaseReady();
    static bool migrate(QSqlDatabase db);
    static void applyDemoPassword(QSqlDatabase db);
    // A server's store: the deployment's demo password is taken away (None) or replaced by
    // passwords made at random (Trial), written to the store folder's demo accounts file.
    static void applyServedDemoPasswords(QSqlDatabase db, const QString &folder, DemoData demo);
};
