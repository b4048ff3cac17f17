#pragma once
// The command table: every command id the program knows, once, with what it needs before it
// runs and the body that runs it. Menus, buttons, shortcuts, the ribbon and the command search
// reach commands only through App::run, which looks them up here.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <span>
#include <string_view>

namespace cellora {

class App;

enum CommandFlag : uint8_t {
    // Changes or reads the cells or the workbook: an open cell edit is committed first, so the
    // typed text lands where it was typed, and the command does not run when that fails.
    CommitsEdit = 1,
    // Acts on the open cell editor itself when there is one (its text, its formula).
    EditorAware = 2,
};

using CommandBody = void (*)(App& app, const QVariant& arg);

struct Command {
    std::string_view id;
    uint8_t flags;
    // Null while the command's feature has not been built: the id is known and does nothing.
    CommandBody body;
};

std::span<const Command> commandTable();
const Command* findCommand(const QString& id);

}  // namespace cellora
