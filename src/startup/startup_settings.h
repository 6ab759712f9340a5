#pragma once
#include <QString>
#include <QStringList>

namespace kiosk {

// Reads "-progtest" and "-developermode" from the command line: the text after
// the program's own path, split at every single blank, compared lower-cased.
void Main_Command_Argument_취득(const QString& commandLine);
// The same, over this process's own arguments.
void Main_Command_Argument_취득();
// The command-line text of arguments (argv without the program), blank-joined.
QString CommandLineText(const QStringList& arguments);

// The version text: major "." minor ".0." revision " #34".
QString VersionText(int major, int minor, int revision);
// This build's version text.
QString ProgramVersionText();

// The display keys of the configuration file, in their order.
void ReadDisplayKeys();

// The ESC/POS printer command strings.
void BuildPrinterStrings();

// The local printer, print and display settings; true when it ran to its end.
bool 설정_읽기();

}  // namespace kiosk
