#pragma once

#include <QString>

class Frmmain;

// The commands that act on what the main window shows: deleting the listed
// poem or the author in the tree, and copying or saving the poem view.
namespace PoemCommands {

// Deletes the poem of the list's current item once the user agrees, and
// takes the item out of the list. Needs a poem to have been shown.
void DeletePoem(Frmmain &main);
// Deletes the tree's current author with all of the author's poems once the
// user agrees; the biography stays. Does nothing for an era.
void DeleteAuthor(Frmmain &main);
// Brings the latest kept delete back, once: the author (into the tree, their
// poems listed) or the poem (listed under its author and shown), and says
// so. Refuses, changing nothing, when another row has taken one of its ids
// since. Does nothing when no delete is kept.
void undoDelete(Frmmain &main);
// Puts biography, poem and notes on the clipboard, an empty line between.
void CopyPoem(Frmmain &main);
// Appends biography, poem and notes to a text file the user picks.
// fileName is the save dialog's: offered first, and the choice is kept in it.
void SavePoem(Frmmain &main, QString &fileName);

// Appends bytes to a file in one go. On failure nothing of it stays (a file
// it made is removed, an existing one cut back to its old length) and the
// message to show is returned, its reason in Chinese; empty on success.
QString appendToFile(const QString &path, const QByteArray &bytes);
// Why a file could not be written, in Chinese, for an errno value; the
// system's own words follow a Chinese lead where there is no better reason.
QString saveFailureReason(int error);

// The poem view as the clipboard takes it: the three boxes with CR LF line
// breaks, an empty line between them, no line break at the end.
QString poemViewText(const Frmmain &main);

} // namespace PoemCommands
