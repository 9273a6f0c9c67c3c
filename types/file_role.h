#pragma once
// What a file is to a run: which a Problem about it names.
enum class FileRole {
    // read
    Source,         // the source file, or standard input as spooled
    SourcePicture,  // one picture of a numbered sequence
    StandardInput,  // a file the shell fed in
    SettingsRead,   // --settings
    Data,           // what unpack or view reads
    // written
    Output,           // the path asked for
    NumberedPicture,  // one of the numbered set beside the output
    StreamHeader,     // a player's stream, in the player's folder
    Decoder,          // glyphex_stream.h beside a stream in C text
    Sketch,           // a player's .ino
    SettingsSaved,    // --save-settings
};

// Every role, in order: what a table over the roles walks.
inline constexpr FileRole kFileRoles[] = {
    FileRole::Source,          FileRole::SourcePicture, FileRole::StandardInput,
    FileRole::SettingsRead,    FileRole::Data,          FileRole::Output,
    FileRole::NumberedPicture, FileRole::StreamHeader,  FileRole::Decoder,
    FileRole::Sketch,          FileRole::SettingsSaved,
};
