#pragma once
/* Error codes of the data-collection library's answers: the one list both sides use, the
 * library (and its local backend) when it answers and the client when it reads an answer.
 * Plain C, so that the library's C header includes it. 0 is success.
 *
 * Two groups: codes of the library itself (negative, -10099 ... -10094), and the backend codes
 * the local backend answers with (a remote service uses the same ones). Backend codes that only
 * a remote service answers (for example 20006, 20007, 20015 "meeting room occupied" and 100005
 * when joining a meeting, 13 and 14 at sign-in) are never sent by this library; the client's
 * own tables read them.
 */

/* ---------- the library itself ---------- */
#define KIVO_APPDC_ERR_NOT_AVAILABLE (-10099)  /* the request kind is not served by this build */
#define KIVO_APPDC_ERR_NOT_READY (-10098)      /* kivo_appdc_init has not succeeded */
#define KIVO_APPDC_ERR_BAD_ARGUMENT (-10097)   /* malformed or missing argument */
#define KIVO_APPDC_ERR_STORE (-10096)          /* the local store failed */
#define KIVO_APPDC_ERR_NO_SESSION (-10095)     /* automatic sign-in: no stored session */
#define KIVO_APPDC_ERR_NOT_SIGNED_IN (-10094)  /* the request needs a signed-in account */
#define KIVO_APPDC_ERR_CANCELLED (-10093)      /* a waiting request was cancelled before its answer */
/* answered by a backend server (rilo-server) in place of the request's own answer */
#define KIVO_APPDC_ERR_BUSY (-10092)           /* too many requests on this connection: refused */
#define KIVO_APPDC_ERR_PROTOCOL (-10091)       /* message or protocol version the peer does not speak */
#define KIVO_APPDC_ERR_ELSEWHERE (-10090)      /* a room's join: another server of the cluster serves the meeting,
                                                  the record's "server" says which (empty: not known yet, ask again) */

/* ---------- answered by the local backend ---------- */
/* sign-in, sign-up and passwords */
#define KIVO_APPDC_ERR_PASSWORD_WRONG 4              /* password check: the current password is wrong */
#define KIVO_APPDC_ERR_PHONE_NOT_REGISTERED 8        /* no account with this phone number */
#define KIVO_APPDC_ERR_MAIL_NOT_REGISTERED 9         /* no account with this mail address */
#define KIVO_APPDC_ERR_PHONE_REGISTERED 6            /* code for a registration: the number has an account */
#define KIVO_APPDC_ERR_MAIL_REGISTERED 7             /* code for a registration: the address has an account */
#define KIVO_APPDC_ERR_NO_PASSWORD 18                /* password-set query: no password is set */
/* password sign-in of an account that has no password yet: a code went to the account, the
 * answer names its request; the account is activated by setting a password with that code */
#define KIVO_APPDC_ERR_NOT_ACTIVATED 10013
#define KIVO_APPDC_ERR_PHONE_BOUND 10015             /* mail binding: the phone's account has an address */
#define KIVO_APPDC_ERR_ALREADY_REGISTERED 10002      /* sign-up, binding: the number or address is taken */
#define KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD 10003     /* account or password wrong */
#define KIVO_APPDC_ERR_CODE_WRONG 10006              /* verification code wrong */
#define KIVO_APPDC_ERR_CODE_EXPIRED 10008            /* verification code expired */
/* answered where a server counts what strangers try (KivoAppDCAttempts) */
#define KIVO_APPDC_ERR_ACCOUNT_FROZEN 10011          /* code sign-in: the number is locked after wrong codes */
#define KIVO_APPDC_ERR_TOO_FREQUENT 30001            /* too many codes, wrong codes or wrong passwords: wait */
/* a verification code that could not be sent (the mail program failed, or nothing delivers codes
 * to phone numbers): the code is not valid, the request may be made again */
#define KIVO_APPDC_ERR_CODE_NOT_SENT 30002
/* organisation */
#define KIVO_APPDC_ERR_NOT_IN_COMPANY 10004          /* leaving: the account is in no company */
/* joining: already in a company; cancelling an application: already admitted. The client reads
 * it on leave and cancel as "the organisation state changed meanwhile" and refreshes. */
#define KIVO_APPDC_ERR_IN_COMPANY_ALREADY 10009
#define KIVO_APPDC_ERR_COMPANY_NOT_EXISTING 40002    /* joining: no company of that name */
/* meetings */
/* not allowed: not the meeting's host (nor an administrator or assistant where those may act),
 * not the owner of a cloud-disk file, or a document the member does not reach */
#define KIVO_APPDC_ERR_NOT_ALLOWED 2
#define KIVO_APPDC_ERR_CONFERENCE_NOT_EXISTING 20001 /* no such meeting */
#define KIVO_APPDC_ERR_CONFERENCE_ENDED 20002        /* the meeting has ended */
#define KIVO_APPDC_ERR_CONFERENCE_PASSWORD 20003     /* wrong meeting password */
#define KIVO_APPDC_ERR_CONFERENCE_NOT_STARTED 20008 /* a server's client not signed in: nobody started it yet */
#define KIVO_APPDC_ERR_CONFERENCE_PASSWORD_NEEDED 20010 /* the meeting has a password and none was given */
#define KIVO_APPDC_ERR_CONFERENCE_LOCKED 20011     /* the meeting is locked (locking: it was already) */
#define KIVO_APPDC_ERR_CONFERENCE_NOT_LOCKED 20012 /* unlocking: the meeting was not locked */
#define KIVO_APPDC_ERR_CONFERENCE_CANCELLED (-10005) /* the meeting was cancelled */
#define KIVO_APPDC_ERR_ROOM_OCCUPIED 40103           /* saving a meeting: its room is booked then */
#define KIVO_APPDC_ERR_ROOM_NOT_EXISTING 40108       /* saving a meeting: no such meeting room */
/* participants */
#define KIVO_APPDC_ERR_ASSISTANT_LIMIT 20026         /* set-assistant: the number of assistants is at its limit */
/* the local backend's largest number of assistants in one meeting (the room engine's local
 * room announces it as its "max_assistant_moderator_count") */
#define KIVO_APPDC_MAX_ASSISTANTS 4
/* cloud disk */
#define KIVO_APPDC_ERR_FILE_NOT_EXISTING 60001       /* no such file or folder */
#define KIVO_APPDC_ERR_FILE_DELETED 60021            /* share token: the file was deleted */
#define KIVO_APPDC_ERR_FILE_EXISTS 60022             /* the folder already holds a file or folder of that name */
/* orders */
#define KIVO_APPDC_ERR_ORDER_NOT_EXISTING 70001      /* order query: no such order */
