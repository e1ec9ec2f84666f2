// Filled in by the display module.
