"""Pieces of zvpack, the tool that turns a release folder into one Lirvox Setup executable."""

VERSION = "1.1.0"


class PackError(Exception):
    """A refusal or failure that ends the build; its text is shown to the user as is."""
