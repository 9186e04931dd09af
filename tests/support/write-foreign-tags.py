#!/usr/bin/python3
"""Writes tags into an MP3 file with mutagen, so the tag readers can be checked against
another tool's output: an ID3v2.3 tag (UTF-16 title, Latin-1 artist, comment, USLT, SYLT in
milliseconds, APIC) with mutagen, then an ID3v1 tag with the comment "432" with id3v2 (mutagen
leaves the ID3v1 comment empty).

Usage: write-foreign-tags.py FILE.mp3
"""
import subprocess
import sys

from mutagen.id3 import APIC, COMM, ID3, SYLT, TIT2, TPE1, TRCK, USLT, Encoding

path = sys.argv[1]
tags = ID3()
tags.add(TIT2(encoding=Encoding.UTF16, text=["Canzone d\u2019amore"]))
tags.add(TPE1(encoding=Encoding.LATIN1, text=["Citt\u00e0"]))
tags.add(TRCK(encoding=Encoding.LATIN1, text=["4/9"]))
tags.add(COMM(encoding=Encoding.LATIN1, lang="eng", desc="", text=["432"]))
tags.add(USLT(encoding=Encoding.UTF16, lang="ita", desc="", text="Ciao\nmondo"))
tags.add(SYLT(encoding=Encoding.UTF16, lang="ita", format=2, type=1, desc="Testo",
              text=[("Cia", 1000), ("o", 1500), ("\nmon", 2500), ("do", 3000)]))
tags.add(APIC(encoding=Encoding.LATIN1, mime="image/png", type=3, desc="Copertina",
              data=b"\x89PNG\r\n\x1a\n" + bytes(range(256))))
tags.save(path, v1=2, v2_version=3)
subprocess.run(["id3v2", "-1", "-c", "432", path], check=True, stdout=subprocess.DEVNULL)
