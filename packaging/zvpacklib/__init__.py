"""Pieces of zvpack, the tool that turns a release folder into one Lirvox Setup executable."""

VERSION = "1.1.0"


class PackError(Exception):
    """A refusal or failure that ends the build; its text is shown to the user as is."""


def read_input(path: str, what: str) -> bytes:
    """The whole of a small input file; an unreadable one ends the build with its name."""
    try:
        with open(path, "rb") as handle:
            return handle.read()
    except OSError as error:
        raise PackError(f"cannot read the {what} {path}: {error.strerror}") from None
