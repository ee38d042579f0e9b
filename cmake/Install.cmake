# Installed files: the manual, sounds, desktop entry, icons and metainfo.
