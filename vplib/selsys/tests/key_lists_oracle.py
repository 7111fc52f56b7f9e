#!/usr/bin/env python3
"""Independent reckoning of key-list sets.

usage: key_lists_oracle.py SEED STEPS

Prints STEPS random steps on a handful of lists, each list a pair
(complemented, keys): every key in `keys`, or every key but those. Lines:

  new I                 a new empty list I
  add I K / del I K     add or remove key K
  inv I / uni I         complement, or make every key
  clone I J             J becomes a copy of I
  union I J K           K becomes I op J (also inter, diff, symd)
  check I U             I holds every key
  check I COUNT KEY...  I's count (complemented: -n-1) and its keys walked
                        in ascending order (complemented: negated)
"""
import random
import sys


def main():
    rng = random.Random(int(sys.argv[1]))
    steps = int(sys.argv[2])
    lists = []

    def check(i):
        comp, keys = lists[i]
        if comp and not keys:
            print("check %d U" % i)
            return
        count = -len(keys) - 1 if comp else len(keys)
        walked = [-k if comp else k for k in sorted(keys)]
        print(" ".join(["check", str(i), str(count)] + [str(k) for k in walked]))

    def new(value):
        lists.append(value)
        return len(lists) - 1

    for _ in range(3):
        print("new %d" % new((0, set())))
    for _ in range(steps):
        i = rng.randrange(len(lists))
        r = rng.random()
        if r < 0.35:
            k = rng.randint(1, 30)
            print("add %d %d" % (i, k))
            comp, keys = lists[i]
            lists[i] = (comp, keys - {k}) if comp else (comp, keys | {k})
        elif r < 0.55:
            k = rng.randint(1, 30)
            print("del %d %d" % (i, k))
            comp, keys = lists[i]
            lists[i] = (comp, keys | {k}) if comp else (comp, keys - {k})
        elif r < 0.62:
            print("inv %d" % i)
            comp, keys = lists[i]
            lists[i] = (1 - comp, keys)
        elif r < 0.66:
            print("uni %d" % i)
            lists[i] = (1, set())
        elif r < 0.70 and len(lists) < 12:
            j = new((lists[i][0], set(lists[i][1])))
            print("clone %d %d" % (i, j))
        elif len(lists) < 12:
            j = rng.randrange(len(lists))
            op = rng.choice(["union", "inter", "diff", "symd"])
            (ca, a), (cb, b) = lists[i], lists[j]
            if op == "diff":
                cb, b = 1 - cb, b  # a - b is a and not b
                op = "inter"
                name = "diff"
            else:
                name = op
            if op == "union":
                value = {(0, 0): (0, a | b), (1, 0): (1, a - b), (0, 1): (1, b - a), (1, 1): (1, a & b)}[(ca, cb)]
            elif op == "inter":
                value = {(0, 0): (0, a & b), (1, 0): (0, b - a), (0, 1): (0, a - b), (1, 1): (1, a | b)}[(ca, cb)]
            else:
                value = (ca ^ cb, a ^ b)
            k = new(value)
            print("%s %d %d %d" % (name, i, j, k))
        else:
            check(i)
            continue
        check(i if r < 0.66 else len(lists) - 1)
    for i in range(len(lists)):
        check(i)


if __name__ == "__main__":
    main()
