#pragma once
// The screens by which a player takes a profile: the question whether to start a new player or
// load a saved one (mode 2), the list of saved players (4) and the name entry (3).

namespace PlayerScreens {

constexpr int NameTextSize = 50;  // the typed name with its cursor and terminator
constexpr int MaxNameLength = 48;  // typed characters
constexpr char Cursor = '_';

// The name entry's rule for one typed character on text (which ends in the cursor): letters
// always, a space, '-' or a digit after a first character, while the text with its cursor is at
// most 48 characters; backspace removes the character before the cursor. True for Return.
bool ApplyTypedKey(char* text, unsigned char key);

// Registers modes 2, 3 and 4 (the start-up init function).
void RegisterScreens();

}  // namespace PlayerScreens
