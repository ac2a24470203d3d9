#pragma once

#include "izid.h"

#include <QString>

#include <optional>

class WorkingState;

// The value of TEMP as the temporary folder: one trailing '/' removed if present, then one added.
QString tempPathIz(const QString &temp);

// The folder of the intermediate files of this run, with a trailing '/'. Others must neither read
// nor replace them, so it is TEMP itself only when TEMP is the user's own real folder closed to
// everybody else (mode 0700); otherwise (TEMP shared, a link, or unset or empty: then the system
// temp location) the private folder "taborin-<uid>" inside it, made with mode 0700. That folder
// is taken only when it is a real folder (not a link) of the user; a looser mode of the user's own
// is closed. The failure says, in words for the user, why no such folder can be had.
Izid<QString> zacasnaMapa(const std::optional<QString> &temp);

// The program file's names, as the working state keeps them.
struct ProgramskaDatoteka {
    QString completeName; // full path
    QString pathName;     // folder for Taborin.ini, data.mdb and Porocila, with a trailing '/'
    QString fileName;     // name without folder and extension
    QString fileExt;      // extension with its point, or empty
    QString imeDatoteke;  // name with extension, as on disk
    QString mapaPrograma; // the folder the program file is in, with a trailing '/'
    bool vPaketu = false; // installed by the package manager: nothing in mapaPrograma is ours
};

// pathName is the program's own folder when it is writable, else the per-user data folder
// (~/.local/share/Taborin/), created when missing; the program folder's data.mdb is copied
// there when that folder has none yet. A program installed from a package (`paket`) always
// works from the data folder: root may write the installed folder, but it belongs to the
// package manager, which would replace or leave behind whatever was written there.
ProgramskaDatoteka programskaDatoteka(const QString &programFile, bool paket);

// Deletes what earlier runs may have left: the intermediate files in tempPath, and the program
// file kept aside by an update. Only regular files of the current user go: TEMP may be a folder
// that others write to, so a link, a folder or another user's file of that name stays. Files
// that cannot be deleted stay.
void izbrisiOstanke(const WorkingState &s, const ProgramskaDatoteka &program);

// The file name with its extension (from the last point) replaced by `koncnica`.
QString zamenjajKoncnico(const QString &ime, const QString &koncnica);

// Deletes the intermediate files of a list from tempPath: the manual-entry files, the working
// copy of the current list and its sending name with ".csv". At exit and after a send. As at
// start, only regular files of the current user go.
void izbrisiVmesneDatoteke(const WorkingState &s);

// The per-user data folder ~/.local/share/Taborin/ ($XDG_DATA_HOME/Taborin/), with a trailing
// '/'; not created here.
QString podatkovnaMapa();

// The folder of the single-instance lock, the same at every start of this user: the value of
// XDG_RUNTIME_DIR when it names a real folder (not a link) of the current user with mode 0700,
// else the per-user data folder, created when missing. With a trailing '/'.
Izid<QString> mapaZaklepa(const QString &xdgRuntimeDir);

// Marks a program started by the program itself, so it waits for the lock of the instance
// that is still ending instead of being turned away.
inline constexpr char ponovniZagonSpremenljivka[] = "TABORIN_RESTARTED";

// Starts the program file anew, without arguments, marked as a restart. False when it could not
// be started.
bool ponovniZagon(const QString &programFile);
