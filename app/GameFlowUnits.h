// The units the game flow makes, as far as they are part of this build. Each screen's header is
// picked up when it is there; a flow path whose screen is missing logs a line and goes on.
#pragma once

#include "game/host/TGameUnit.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#if __has_include("menus/TTitleMenu.h")
#include "menus/TTitleMenu.h"
#define LU_FLOW_TITLE 1
#endif
#if __has_include("menus/TConfigMenu.h")
#include "menus/TConfigMenu.h"
#define LU_FLOW_CONFIG 1
#endif
#if __has_include("menus/TSaveMenu.h")
#include "menus/TSaveMenu.h"
#define LU_FLOW_SAVE 1
#endif
#if __has_include("menus/TAlbumMenu.h")
#include "menus/TAlbumMenu.h"
#define LU_FLOW_ALBUM 1
#endif
#if __has_include("menus/TSoundMenu.h")
#include "menus/TSoundMenu.h"
#define LU_FLOW_SOUND 1
#endif
#if __has_include("music/TSongSelectMenu.h")
#include "music/TSongSelectMenu.h"
#define LU_FLOW_SONGSELECT 1
#endif
#if __has_include("music/TSongScoreMenu.h")
#include "music/TSongScoreMenu.h"
#define LU_FLOW_SONGSCORE 1
#endif
#if __has_include("music/TNameEntryMenu.h")
#include "music/TNameEntryMenu.h"
#define LU_FLOW_NAMEENTRY 1
#endif
#if __has_include("music/TMusicUnit.h")
#include "music/TMusicUnit.h"
#define LU_FLOW_MUSIC 1
#endif
#if __has_include("adventure/TAvgUnit.h")
#include "adventure/TAvgUnit.h"
#define LU_FLOW_AVG 1
#endif
#if __has_include("adventure/TDlgUnit.h")
#include "adventure/TDlgUnit.h"
#define LU_FLOW_DLG 1
#endif
#if __has_include("adventure/TMovieUnit.h")
#include "adventure/TMovieUnit.h"
#define LU_FLOW_MOVIE 1
#endif
#if __has_include("adventure/TEndingUnit.h")
#include "adventure/TEndingUnit.h"
#define LU_FLOW_ENDING 1
#endif

// The screens the title keeps while it is up.
struct TTitleUnits {
#ifdef LU_FLOW_TITLE
    std::unique_ptr<TTitleMenu> title;
#endif
#ifdef LU_FLOW_CONFIG
    std::unique_ptr<TConfigMenu> config;
#endif
#ifdef LU_FLOW_SAVE
    std::unique_ptr<TSaveMenu> save;
#endif
};

// The adventure's units, made together and freed together.
struct TAdventureUnits {
#ifdef LU_FLOW_AVG
    std::unique_ptr<TAvgUnit> avg;
#endif
#ifdef LU_FLOW_CONFIG
    std::unique_ptr<TConfigMenu> config;
#endif
#ifdef LU_FLOW_SAVE
    std::unique_ptr<TSaveMenu> save;
#endif
#ifdef LU_FLOW_MOVIE
    std::unique_ptr<TMovieUnit> movie;
#endif
};

// Makes a unit and initialises it; null (with the reason) when either fails.
template <class Unit, class... Args>
std::unique_ptr<Unit> MakeUnit(std::string& why, TUnitHost& host, Args&&... args)
{
    try {
        auto unit = std::make_unique<Unit>(host, std::forward<Args>(args)...);
        if (unit->Initialize())
            return unit;
        why = "it could not be initialised";
    } catch (const std::exception& e) {
        why = e.what();
    }
    return nullptr;
}

// Finishes a unit (when there is one) and frees it.
template <class Unit>
void FreeUnit(std::unique_ptr<Unit>& unit)
{
    if (!unit)
        return;
    unit->Finish();
    unit.reset();
}

#if defined(LU_FLOW_DLG) && __has_include("menus/TMenuDlgConfirm.h")
#include "menus/TMenuDlgConfirm.h"
#define LU_FLOW_CONFIRM 1
#endif

// What lives as long as the game flow: the confirmation dialog.
struct TSharedUnits {
#ifdef LU_FLOW_DLG
    std::unique_ptr<TDlgUnit> dlg;
#endif
#ifdef LU_FLOW_CONFIRM
    std::unique_ptr<TMenuDlgConfirm> confirm;
#endif
};
