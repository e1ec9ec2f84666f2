#pragma once

// A text that came from the user (an option's value, a file's name, a field of a start file) as
// fil's and fil_carte's one-line messages quote it: on one line, and with no byte that a terminal
// would take as a command. A line end, a tab, an escape (ESC [ ... starts the terminal's control
// sequences, ECMA-48) or any other C0 control character and DEL are written as C writes them in a
// string: \n, \r, \t, \x1b. Every other byte is kept, so that a name in UTF-8 reads as typed.

#include <cstddef> // std::size_t
#include <cstdio>  // std::snprintf
#include <cstring> // std::strlen
#include <string>

inline std::string texteVisible(const char* texte, std::size_t longueur)
{
    std::string visible;
    visible.reserve(longueur);
    for (std::size_t k = 0; k < longueur; ++k)
    {
        const unsigned char c = static_cast<unsigned char>(texte[k]);
        if (c >= 0x20 && c != 0x7f)
            visible += static_cast<char>(c);
        else if (c == '\n')
            visible += "\\n";
        else if (c == '\r')
            visible += "\\r";
        else if (c == '\t')
            visible += "\\t";
        else
        {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            visible += code;
        }
    }
    return visible;
}

inline std::string texteVisible(const char* texte)
{
    return texteVisible(texte, std::strlen(texte));
}
