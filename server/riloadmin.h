#pragma once
// `rilo-server admin`: the operator's commands on the store the server's config names (SQLite
// or PostgreSQL), run beside a running server or without one:
//   add-company NAME
//   add-member --company COMPANY --mail ADDRESS [--name NAME] [--admin] [--invite]
//   reset-password --mail ADDRESS [--invite]
//   remove-member --mail ADDRESS
//   list [--company COMPANY]
// COMPANY is a company's name or id. A new member, and a reset, get a password made at random
// that is printed once (only its hash is kept); with --invite the member gets no password and
// a mail through the config's mail program instead, which tells it the server's address and
// to sign in by a code sent to that address (a member without a password that signs in is sent
// such a code to set one). A mail that cannot be sent undoes the command and fails it. A reset
// and a removal end the member's stored sessions.
//
// The config is --config FILE (default: /etc/rilo/rilo-server.ini when it exists), the store
// folder its store or --store. Run by root, the commands give up root for the owner of the
// store folder before they open it (the service's user: files they make stay that user's);
// a store folder that does not exist yet is refused then (the service makes it at its first
// start). Input is checked before anything is changed: names without control characters, mail
// addresses a mail can go to, no second company of a name nor member of an address.
// Exit code 0 when done, 1 when refused or failed, 2 for a wrong command line; what went wrong
// is said on standard error.

#include <QStringList>

class RiloAdmin
{
public:
    static constexpr const char *kDefaultConfig = "/etc/rilo/rilo-server.ini";
    // `arguments`: the program's, "admin" second.
    static int run(const QStringList &arguments);
};
