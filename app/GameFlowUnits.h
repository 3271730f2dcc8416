// The units the game flow makes, and how it makes and frees them.
#pragma once

#include "game/host/TGameUnit.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "adventure/TAvgUnit.h"
#include "adventure/TDlgUnit.h"
#include "adventure/TEndingUnit.h"
#include "adventure/TMovieUnit.h"
#include "menus/TAlbumMenu.h"
#include "menus/TConfigMenu.h"
#include "menus/TMenuDlgConfirm.h"
#include "menus/TSaveMenu.h"
#include "menus/TSoundMenu.h"
#include "menus/TTitleMenu.h"
#include "music/TMusicUnit.h"
#include "music/TNameEntryMenu.h"
#include "music/TSongScoreMenu.h"
#include "music/TSongSelectMenu.h"

// The screens the title keeps while it is up.
struct TTitleUnits {
    std::unique_ptr<TTitleMenu> title;
    std::unique_ptr<TConfigMenu> config;
    std::unique_ptr<TSaveMenu> save;
};

// The adventure's units, made together and freed together.
struct TAdventureUnits {
    std::unique_ptr<TAvgUnit> avg;
    std::unique_ptr<TConfigMenu> config;
    std::unique_ptr<TSaveMenu> save;
    std::unique_ptr<TMovieUnit> movie;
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


// What lives as long as the game flow: the confirmation dialog.
struct TSharedUnits {
    std::unique_ptr<TDlgUnit> dlg;
    std::unique_ptr<TMenuDlgConfirm> confirm;
};
