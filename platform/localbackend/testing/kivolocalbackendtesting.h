#pragma once
// Test face of the shared local backend: what a test or fuzz program that runs the store many
// times over may change for the whole process, never what the program itself does.
//  - the rounds passwords are hashed with: a sign-in's check then costs a test no more than any
//    other call. The hash keeps its form (PBKDF2-HMAC-SHA256, 32 bytes as hex, salted), but a
//    hash made with other rounds than the program's matches nothing the program made, so a
//    process that picks few rounds keeps to stores it made itself;
//  - SQLite connections opened from now on commit without waiting for the disk (a store that
//    goes with the process, such as one under /dev/shm).
//
//   KivoLocalBackendTesting::setPasswordRounds(2);
//   KivoLocalBackendTesting::setCommitsWithoutSync(true);
//   ... KivoLocalBackend::open / the server's store ...

class KivoLocalBackendTesting
{
public:
    // 0 goes back to the program's rounds.
    static void setPasswordRounds(int rounds);
    static void setCommitsWithoutSync(bool on);

    KivoLocalBackendTesting() = delete;
};
