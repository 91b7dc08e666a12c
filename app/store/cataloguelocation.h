#pragma once

#include <QString>

// Where the catalogue file is. A program whose own folder holds Update.DLL is
// used portably: that file is the catalogue. Otherwise, as for an installed
// program whose folder the user cannot write, the catalogue is Update.DLL in
// the user's data folder, made from the starter catalogue that the package
// puts at ../share/yinmoxuan/ beside the program's folder.
//
// Qt Core only: the importer uses it for the default of its --output.
class CatalogueLocation
{
public:
    // programFolder: the folder of the program's file; userFolder: the
    // user's data folder for the program.
    CatalogueLocation(QString programFolder, QString userFolder);

    // The running program's folder and its user data folder.
    static CatalogueLocation ofThisProgram();

    // The user's data folder of the program, the program's AppDataLocation;
    // the same for the importer, whose own application name differs.
    static QString userDataFolder();

    QString portableCatalogue() const;
    QString userCatalogue() const;
    QString starterCatalogue() const;

    // The catalogue in use: the portable one when there is one (a broken
    // link in its place counts, so that opening it fails by its own name),
    // otherwise the user's, whether it exists or not.
    QString catalogue() const;

    // As catalogue(), after copying the starter catalogue to the user's
    // catalogue when neither that nor a portable one exists. When nothing can
    // be copied the user's path is returned all the same, and opening it
    // fails as a missing catalogue does. Leaves nothing behind on failure.
    QString prepare() const;

private:
    bool copyStarter() const;

    QString m_programFolder;
    QString m_userFolder;
};
