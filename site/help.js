// Shared script of the help pages.
