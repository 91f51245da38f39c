#pragma once

/// Loads the toolkit's own Russian texts (file dialogs, standard buttons, context menus) from the
/// system's translations folder, whatever the system locale: the program speaks Russian. Needs
/// the application object; returns false, with a warning, when the translation is missing.
bool installToolkitTranslation();
