"""python3 -m oculomata --version: the library's version and the commit it was built from."""
import sys

from . import buildCommit, version


def main(argv):
    if argv == ["--version"]:
        print("oculomata (Oculomata) %s\ncommit %s" % (version(), buildCommit()))
        return 0
    print("Usage: python3 -m oculomata --version", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
