// The application record and the table of main objects through which the parts of the game reach each other.
#pragma once

#include <atomic>
#include <string>

class CGameWnd;
class TGameThread;
class TWaitThread;
class LuObjectRegistry;
class LuFileSystem;
class TAvgUnit;
class TConfigMenu;
class TDlgUnit;
class TEndingUnit;
class TMovieUnit;
class TSaveMenu;
class TTitleMenu;
class TAlbumMenu;
class TSoundMenu;
class TSongSelectMenu;
class TSongScoreMenu;
class TNameEntryMenu;
class TMusicUnit;

struct TAppState {
    std::atomic<bool> windowOpen{false};  // the main window exists
    std::atomic<bool> active{true};       // the application has the focus
    std::atomic<bool> quitting{false};    // the process is ending: every thread stops waiting for frames
    std::string caption;                  // window and message box caption
};

// One pointer per main object; null while the object does not exist. The window sets its
// own entries; the game thread sets the units' and menus'.
struct TGlobalObjects {
    TAppState* appState = nullptr;
    CGameWnd* gameWnd = nullptr;
    TWaitThread* waitThread = nullptr;
    TGameThread* gameThread = nullptr;
    LuObjectRegistry* registry = nullptr;
    LuFileSystem* gameFiles = nullptr;
    LuFileSystem* scriptFiles = nullptr;
    LuFileSystem* bgmFiles = nullptr;
    TAvgUnit* avgUnit = nullptr;
    TConfigMenu* configMenu = nullptr;
    TDlgUnit* dlgUnit = nullptr;
    TEndingUnit* endingUnit = nullptr;
    TMovieUnit* movieUnit = nullptr;
    TSaveMenu* saveMenu = nullptr;
    TTitleMenu* titleMenu = nullptr;
    TAlbumMenu* albumMenu = nullptr;
    TSoundMenu* soundMenu = nullptr;
    TSongSelectMenu* songSelectMenu = nullptr;
    TSongScoreMenu* songScoreMenu = nullptr;
    TNameEntryMenu* nameEntryMenu = nullptr;
    TMusicUnit* musicUnit = nullptr;
};

TGlobalObjects& Globals();

// The vendor and product folder names of the per-user folder.
constexpr const char* kUserFolderVendor = "TALVEN";
constexpr const char* kUserFolderProduct = "QLIntl";
// The name of the single-instance lock.
constexpr const char* kInstanceName = "NOCTILUMBRANE";
// The window and message box caption.
constexpr const char* kGameCaption = "lucent";
