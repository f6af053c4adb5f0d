/*
 * Defines the shared texts by which hot keys, meeting tools and one widget property are
 * identified. There is no logic here: code that uses these names gets them through the extern
 * declarations in the header, so the spelling is kept in one place. They are namespace-scope
 * objects, and C++ does not fix the order of dynamic initialisation between source files, so
 * another file's global initialiser must not rely on them being ready.
 */
#include "app/kivomeetingtools.h"

// Hot keys of the meeting window ("Esc", "Space"), the settings and hot-key windows ("Q",
const QString kKivoHotKeyEsc = QStringLiteral("Esc");
const QString kKivoHotKeySpace = QStringLiteral("Space");
// A plain letter without a modifier; the same holds for "F", "P", "B" and "M" below.
const QString kKivoHotKeyQ = QStringLiteral("Q");
const QString kKivoHotKeyCtrlM = QStringLiteral("Ctrl+M");
const QString kKivoHotKeyUp = QStringLiteral("Up");
const QString kKivoHotKeyDown = QStringLiteral("Down");
const QString kKivoHotKeyLeft = QStringLiteral("Left");
const QString kKivoHotKeyRight = QStringLiteral("Right");
const QString kKivoHotKeyHome = QStringLiteral("Home");
const QString kKivoHotKeyEnd = QStringLiteral("End");
const QString kKivoHotKeyPageUp = QStringLiteral("PageUp");
const QString kKivoHotKeyPageDown = QStringLiteral("PageDown");
const QString kKivoHotKeyTab = QStringLiteral("Tab");
// The first plus joins the modifier to the key and the second is the key itself, so splitting this
// text at "+" would lose the key.
const QString kKivoHotKeyCtrlPlus = QStringLiteral("Ctrl++");
const QString kKivoHotKeyCtrlEqual = QStringLiteral("Ctrl+=");
const QString kKivoHotKeyCtrlMinus = QStringLiteral("Ctrl+-");
const QString kKivoHotKeyCtrl0 = QStringLiteral("Ctrl+0");
const QString kKivoHotKeyCtrlA = QStringLiteral("Ctrl+A");
const QString kKivoHotKeyCtrlP = QStringLiteral("Ctrl+P");
const QString kKivoHotKeyCtrlT = QStringLiteral("Ctrl+T");
const QString kKivoHotKeyCtrlU = QStringLiteral("Ctrl+U");
const QString kKivoHotKeyCtrlI = QStringLiteral("Ctrl+I");
const QString kKivoHotKeyCtrlE = QStringLiteral("Ctrl+E");
const QString kKivoHotKeyCtrlZ = QStringLiteral("Ctrl+Z");
const QString kKivoHotKeyF = QStringLiteral("F");
// Differs from "Ctrl+P" above only by the modifier, so the whole text has to be compared; a search
// for "P" inside a key text would match both.
const QString kKivoHotKeyP = QStringLiteral("P");
// The comma here is the key. In Qt's key sequence text a comma can also separate several key
// presses, so this text must not be split at commas.
const QString kKivoHotKeyCtrlComma = QStringLiteral("Ctrl+,");
const QString kKivoHotKeyCtrlPeriod = QStringLiteral("Ctrl+.");
const QString kKivoHotKeyCtrlSlash = QStringLiteral("Ctrl+/");
const QString kKivoHotKeyB = QStringLiteral("B");
const QString kKivoHotKeyM = QStringLiteral("M");
const QString kKivoHotKeyCtrl1 = QStringLiteral("Ctrl+1");
const QString kKivoHotKeyCtrl2 = QStringLiteral("Ctrl+2");
// Qt tells the main Return key from the keypad's Enter key, and this text names only the former.
const QString kKivoHotKeyReturn = QStringLiteral("Return");

// Meeting tool names.
const QString kKivoToolConsole = QStringLiteral("console");
const QString kKivoToolMore = QStringLiteral("more");
const QString kKivoToolTableview = QStringLiteral("tableview");
const QString kKivoToolRoomMore = QStringLiteral("room_more");
// Only single underscores, so by the naming rule this is a name of its own and not an entry of
// "room_more".
const QString kKivoToolRoomMoreSettings = QStringLiteral("room_more_settings");
const QString kKivoToolRoomShare = QStringLiteral("room_share");
// The double underscore splits the name into the menu "room_share" and its entry "canvas"; the
// four names after it are built the same way.
const QString kKivoToolRoomShareCanvas = QStringLiteral("room_share__canvas");
const QString kKivoToolRoomShareCoursewaresDisk = QStringLiteral("room_share__coursewares_disk");
const QString kKivoToolRoomShareMediaShare = QStringLiteral("room_share__media_share");
const QString kKivoToolRoomShareScreenShare = QStringLiteral("room_share__screen_share");
const QString kKivoToolRoomShareSharings = QStringLiteral("room_share__sharings");
const QString kKivoToolShareSeparator = QStringLiteral("share_separator");
const QString kKivoToolBackToPurevideo = QStringLiteral("back_to_purevideo");
const QString kKivoToolContinueToSharing = QStringLiteral("continue_to_sharing");
const QString kKivoToolWindowSwitch = QStringLiteral("window_switch");
const QString kKivoToolCameraDevice = QStringLiteral("camera_device");
const QString kKivoToolMicrophoneDevice = QStringLiteral("microphone_device");
const QString kKivoToolSpeakerDevice = QStringLiteral("speaker_device");
const QString kKivoToolCameraDeviceExtern = QStringLiteral("camera_device_extern");
const QString kKivoToolChatEditor = QStringLiteral("chat_editor");
const QString kKivoToolChatView = QStringLiteral("chat_view");
const QString kKivoToolMember = QStringLiteral("member");
const QString kKivoToolInvite = QStringLiteral("invite");
const QString kKivoToolRecord = QStringLiteral("record");
const QString kKivoToolTalk = QStringLiteral("talk");
// A separate name from "room_share__screen_share", so matching by suffix would confuse the two.
const QString kKivoToolScreenShare = QStringLiteral("screen_share");
const QString kKivoToolStopConference = QStringLiteral("stop_conference");

// Boolean dynamic property set on an installed tool plugin's widget.
const QString kKivoToolPluginSupportShow = QStringLiteral("plugin_support_show");
