#pragma once
// Hot-key texts (key sequences in Qt's portable text form, compared exactly and case-sensitively)
// and the names of the meeting tools: tool-bar elements, menu entries and plugin widgets. A name
// with two underscores is an entry of the menu named by the part before them.

#include <QString>

// Hot keys of the meeting window ("Esc", "Space"), the settings and hot-key windows ("Q",
// "Ctrl+M"), document navigation and zoom ("Ctrl++" and "Ctrl+=" both zoom in), whiteboard
// tools, tool-bar keys, and "Return".
extern const QString kKivoHotKeyEsc;
extern const QString kKivoHotKeySpace;
extern const QString kKivoHotKeyQ;
extern const QString kKivoHotKeyCtrlM;
extern const QString kKivoHotKeyUp;
extern const QString kKivoHotKeyDown;
extern const QString kKivoHotKeyLeft;
extern const QString kKivoHotKeyRight;
extern const QString kKivoHotKeyHome;
extern const QString kKivoHotKeyEnd;
extern const QString kKivoHotKeyPageUp;
extern const QString kKivoHotKeyPageDown;
extern const QString kKivoHotKeyTab;
extern const QString kKivoHotKeyCtrlPlus;
extern const QString kKivoHotKeyCtrlEqual;
extern const QString kKivoHotKeyCtrlMinus;
extern const QString kKivoHotKeyCtrl0;
extern const QString kKivoHotKeyCtrlA;
extern const QString kKivoHotKeyCtrlP;
extern const QString kKivoHotKeyCtrlT;
extern const QString kKivoHotKeyCtrlU;
extern const QString kKivoHotKeyCtrlI;
extern const QString kKivoHotKeyCtrlE;
extern const QString kKivoHotKeyCtrlZ;
extern const QString kKivoHotKeyF;
extern const QString kKivoHotKeyP;
extern const QString kKivoHotKeyCtrlComma;
extern const QString kKivoHotKeyCtrlPeriod;
extern const QString kKivoHotKeyCtrlSlash;
extern const QString kKivoHotKeyB;
extern const QString kKivoHotKeyM;
extern const QString kKivoHotKeyCtrl1;
extern const QString kKivoHotKeyCtrl2;
extern const QString kKivoHotKeyReturn;

// Meeting tool names.
extern const QString kKivoToolConsole;
extern const QString kKivoToolMore;
extern const QString kKivoToolTableview;
extern const QString kKivoToolRoomMore;
extern const QString kKivoToolRoomMoreSettings;
extern const QString kKivoToolRoomShare;
extern const QString kKivoToolRoomShareCanvas;
extern const QString kKivoToolRoomShareCoursewaresDisk;
extern const QString kKivoToolRoomShareMediaShare;
extern const QString kKivoToolRoomShareScreenShare;
extern const QString kKivoToolRoomShareSharings;
extern const QString kKivoToolShareSeparator;
extern const QString kKivoToolBackToPurevideo;
extern const QString kKivoToolContinueToSharing;
extern const QString kKivoToolWindowSwitch;
extern const QString kKivoToolCameraDevice;
extern const QString kKivoToolMicrophoneDevice;
extern const QString kKivoToolSpeakerDevice;
extern const QString kKivoToolCameraDeviceExtern;
extern const QString kKivoToolChatEditor;
extern const QString kKivoToolChatView;
extern const QString kKivoToolMember;
extern const QString kKivoToolInvite;
extern const QString kKivoToolRecord;
extern const QString kKivoToolTalk;
extern const QString kKivoToolScreenShare;
extern const QString kKivoToolStopConference;

// Boolean dynamic property set on an installed tool plugin's widget.
extern const QString kKivoToolPluginSupportShow;
