#pragma once

/// Gives the toolkit's widgets Russian dates whatever the system's language: calendars and date
/// edits, and the file dialogs' date column, which follows the system's time locale. The
/// system's numbers keep their form. Call before the application object exists.
void useRussianDates();

/// Loads the toolkit's own Russian texts (file dialogs, standard buttons, context menus) from the
/// system's translations folder, whatever the system locale: the program speaks Russian. Needs
/// the application object; returns false, with a warning, when the translation is missing.
bool installToolkitTranslation();
