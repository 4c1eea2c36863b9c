// The string table of the installer and the texts of its dialog pages.
#include "install/install_strings.h"

namespace quince {
namespace {

// Holds the installer's user-visible wording as constant data and hands it out by number through
// two lookups. Short texts are found by searching for an id, so their numbering may have gaps;
// page texts are found by position, so their order in the array is their numbering. Both lookups
// return pointers to string literals, which stay valid for the whole program and must not be
// freed, and both answer an unknown number with an empty text instead of null. Nothing here
// changes at run time, so the window thread and the worker can read it without a lock.
struct StringEntry {
  int id;
  // A tilde in a text marks the next character as the control's mnemonic, as in "~Drive and
  // directory:".
  const char* text;
};

// Callers pass these ids as plain numbers, so changing an id means changing its callers too. Texts
// 9 and 209 are the first part of a sentence on the completion page: the target directory follows,
// then page text 4 or 5 carries the sentence on.
constexpr StringEntry kStrings[] = {
    {1, "Install"},
    {2, "QuinceWeb Installation"},
    {3, "Introduction"},
    {4, "Installation Directory"},
    {5, "Startup Options"},
    {6, "Installation Complete"},
    {7, "~Drive and directory:"},
    {8, "Automatically start KEX Service Process:"},
    {9, "To use QuinceWeb, change to the"},
    {10, "  Checking drive and directory for Quince installation..."},
    {11, "  Preparing Quince database and help information..."},
    {12, "  Updating STARTUP file..."},
    {13, "  Starting KEX Service Process..."},
    {14, "Unable to create or access specified directory."},
    {15, "Unable to copy Quince programs and files."},
    {16, "Error preparing Quince database."},
    {17, "Error updating STARTUP.CMD file."},
    {18, "KEX Service Process will not start."},
    {19, "Sorry, no such disk drive."},
    {20, "Sorry, not enough space on specified disk drive."},
    {21, "Install over existing copy of QuinceWeb?"},
    {22, "May not be enough free disk space -- continue?"},
    {25, "  Adding program to main group of Desktop Manager..."},
    {26, "  Adding program icon to desktop..."},
    {29, "Install over existing copy of Quince or KEX?"},
    {30, "Install in same directory as installation program?"},
    {31, "Insert second diskette."},
    {33, "  May not be enough free disk space - continuing."},
    {34, "Sorry, cannot install in same directory as installation program."},
    {35, "  Installing in same directory as installation program."},
    {36, "Sorry, cannot install over existing copy of QuinceWeb."},
    {37, "  Installing over existing copy of QuinceWeb."},
    {38, "  Copying "},
    {39, "  File not found in source directory: "},
    {40, "  Sorry, cannot copy "},
    {41, "Sorry, cannot install in a directory whose name holds ; or \" or a control character."},
    {50, "  Adding Quince Pods to desktop..."},
    {51, "Error adding Quince Pods to desktop."},
    {52, "Quince Pods were not installed since they require OS/2 2.1 or higher."},
    {53, "Some of the changes will take effect only after you shutdown and reboot the system."},
    {80, "CID enabled installation started at "},
    {81, "CID enabled installation completed at "},
    {82, "CID enabled installation aborted at "},
    {83, "Installation options:"},
    {84, "Invalid parameter found in command line:"},
    {85, "Invalid keyword or value found in response file:"},
    {86, "Sorry, cannot access general response file:"},
    {87, "Sorry, cannot access specific response file:"},
    {209, "The QuinceWeb programs have been installed in"},
    {502, " Installation"},
};

// The dialog breaks lines only at the CR LF pair and cuts each at 79 characters. Page 2 starts at
// control 62, so its six lines end exactly at control 67, the last one; a seventh would not be
// shown.
constexpr const char* kPages[] = {
    "This program installs the QuinceWeb extension to the Quince Time\r\n"
    "and Information Organizer on your hard disk drive.  If you have not\r\n"
    "installed Quince or Quince Net, please do so first.  The next dialog\r\n"
    "allows you to choose the installation directory.  It is\r\n"
    "recommended that you install QuinceWeb in the same directory as\r\n"
    "Quince or QuinceNet.\r\n"
    "\r\n"
    " * To continue, press OK.\r\n"
    " * To stop the installation process, press Cancel.\r\n"
    "\r\n",
    "Select the disk drive and directory in which the QuinceWeb programs and\r\n"
    "files should be installed.  The drive should have at least 1.0M bytes\r\n"
    "of free disk space.\r\n"
    "  * To change where the programs and files will be installed,\r\n"
    "     edit the Drive and Directory as desired; then press OK.\r\n"
    "  * To stop the installation process, press Cancel.\r\n",
    "To automatically receive reminders at the appropriate time, a portion of\r\n"
    "Quince, called the KEX Service Process, must be running whenever\r\n"
    "OS/2 is running.  As part of the installation process, STARTUP.CMD\r\n"
    "is updated so that the KEX Service Process is automatically started.\r\n"
    "\r\n"
    " * To prevent STARTUP.CMD from being updated, press the No button\r\n"
    "    before pressing OK.\r\n"
    "\r\n",
    "directory and type:  QWEB\r\n"
    "Or use the program object on the OS/2 Desktop.  A Shadow of the\r\n"
    "HTML folder has been created for easy drag and drop access to\r\n"
    "your QuinceWeb HTML documents.\r\n"
    "\r\n"
    "  * Note:  Please see the README.TXT file for information\r\n"
    "     updated since the User's Guide was printed.\r\n",
    "and a program icon has been added to the desktop.  Also, a\r\n"
    "shadow of the QuinceWeb HTML folder has been created for\r\n"
    "easy drag and drop access to your QuinceWeb HTML documents.\r\n"
    "\r\n"
    "Please be sure to consult the README.TXT file for information\r\n"
    "updated since the User's Guide was printed.\r\n",
};

}  // namespace

const char* InstallString(int id) {
  // Entries are compared one by one, so their order does not matter for finding them, but of two
  // entries with the same id only the first would ever be returned.
  for (const StringEntry& entry : kStrings)
    if (entry.id == id) return entry.text;
  return "";
}

// Numbers here run one ahead of the dialog's own page counter: its pages 0, 1 and 2 show texts 1,
// 2 and 3.
const char* InstallPageText(int page) {
  // The upper bound comes from the array's size, so a page added at the end is accepted without a
  // change here. The cast keeps the comparison between signed numbers.
  if (page < 1 || page > static_cast<int>(sizeof kPages / sizeof kPages[0])) return "";
  // Page 1 is element 0 and page 5 is element 4.
  return kPages[page - 1];
}

}  // namespace quince
