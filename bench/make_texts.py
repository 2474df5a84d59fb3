# Makes the comparison scripts' texts in the current folder: novel.txt, a 1 GB GBK novel of about 14,000
# chapters that each begin with 【章】, and utf8.txt, 300 MB of the same text in UTF-8. Names on the command
# line make only those.
import random
import sys

random.seed(12)
chars = [bytes([lead, trail]) for lead in range(0xB0, 0xD8) for trail in range(0xA1, 0xFF)
         if not (lead == 0xD7 and trail > 0xF9)]
words = chars * 6 + ["，".encode("gbk"), "。".encode("gbk"), b"Brasvel ", b"2024 ", b"\r\n"]
chapters = []
for number in range(20):
    body = b"".join(random.choice(words) for _ in range(35_000))
    chapters.append("【章】第{}章\r\n".format(number + 1).encode("gbk") + body + b"\r\n")
chunk = b"".join(chapters)
wanted = set(sys.argv[1:]) or {"novel.txt", "utf8.txt"}
if "novel.txt" in wanted:
    novel = chunk * (1_000_000_000 // len(chunk) + 1)
    open("novel.txt", "wb").write(novel[: novel.rfind("【章】".encode("gbk"), 0, 1_000_000_000)])
if "utf8.txt" in wanted:
    utf8 = chunk.decode("gbk").encode("utf-8")
    text = utf8 * (300_000_000 // len(utf8) + 1)
    open("utf8.txt", "wb").write(text[: text.rfind(b"\n", 0, 300_000_000) + 1])
