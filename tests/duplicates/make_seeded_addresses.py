#!/usr/bin/env python3
"""Writes the seeded address set of the duplicate tests: 2,000 distinct
people with the repeats a real mailing list has (the same last name in one
zip code, the same first name on one street, namesakes next door at 12 and
14 Oak St), 15 planted households (several people at one door) and 40
planted duplicates (a second address of one of the people, written another
way).

Output, tab-separated UTF-8 with a header line, one address a line in
address-number order: tag, first, middle, last, street, city, state, zip,
zip extension, phone (10 digits or empty). The tag is P<k> for both
addresses of planted pair k, H<k> for the people of planted household k, and
empty otherwise.

Usage: make_seeded_addresses.py OUTPUT [SEED]"""
import random
import sys

FIRST = {
    # given name: nicknames of the comparison table that stand for it
    "Robert": ["Bob", "Rob", "Bobby"], "William": ["Bill", "Will"], "Elizabeth": ["Liz", "Beth"],
    "Richard": ["Dick", "Rick"], "James": ["Jim", "Jimmy"], "Thomas": ["Tom", "Tommy"],
    "Margaret": ["Peggy", "Maggie"], "Katherine": ["Kate", "Katie"], "Michael": ["Mike"],
    "Joseph": ["Joe"], "Daniel": ["Dan"], "Edward": ["Ed", "Ted"], "Susan": ["Sue"],
    "Deborah": ["Debbie"], "Anthony": ["Tony"], "Charles": ["Charlie", "Chuck"],
    "Timothy": ["Tim"], "Kenneth": ["Ken"], "Patricia": ["Patty"], "Jennifer": ["Jenny"],
    "Mary": [], "Linda": [], "Barbara": [], "Nancy": [], "Karen": [], "Betty": [], "Helen": [],
    "Sandra": [], "Donna": [], "Carol": [], "Ruth": [], "Sharon": [], "Laura": [], "Sarah": [],
    "Paul": [], "Mark": [], "George": [], "Steven": [], "Brian": [], "Kevin": [], "Jason": [],
    "Gary": [], "Larry": [], "Frank": [], "Scott": [], "Eric": [], "Walter": [], "Henry": [],
    "Peter": [], "Carl": [], "Arthur": [], "Ralph": [], "Roy": [], "Louis": [], "Wayne": [],
    "Alice": [], "Julia": [], "Grace": [], "Rose": [], "Joan": [], "Irene": [], "Diane": [],
    "Olga": [], "Ingrid": [], "Yusuf": [], "Mei": [], "Priya": [], "Omar": [], "Lucia": [],
}
ACCENTED_FIRST = {"José": "Jose", "Zoë": "Zoe", "Renée": "Renee", "André": "Andre", "Chloé": "Chloe"}
LAST = [
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Miller", "Davis", "Wilson", "Anderson", "Taylor",
    "Thomas", "Moore", "Martin", "Jackson", "Thompson", "White", "Harris", "Clark", "Lewis", "Robinson",
    "Walker", "Young", "Allen", "King", "Wright", "Scott", "Hill", "Green", "Adams", "Baker", "Nelson",
    "Carter", "Mitchell", "Roberts", "Turner", "Phillips", "Campbell", "Parker", "Evans", "Edwards",
    "Collins", "Stewart", "Morris", "Murphy", "Cook", "Rogers", "Morgan", "Cooper", "Peterson", "Reed",
    "Bailey", "Bell", "Kelly", "Howard", "Ward", "Cox", "Richardson", "Wood", "Watson", "Brooks",
    "Bennett", "Gray", "James", "Hughes", "Price", "Sanders", "Myers", "Long", "Ross", "Foster",
    "O'Brien", "McDonald", "Van Dyke", "Nguyen", "Kowalski", "Schmidt", "Rossi", "Jensen", "Larsen",
    "Fischer", "Weber", "Novak", "Sato", "Kim", "Chen", "Patel", "Singh", "Cohen", "Levy", "Dubois",
]
ACCENTED_LAST = {"Müller": "Muller", "Gómez": "Gomez", "Peña": "Pena", "Öberg": "Oberg",
                 "Lefèvre": "Lefevre", "Brontë": "Bronte", "Núñez": "Nunez", "Jäger": "Jager"}
STREETS = ["Oak", "Maple", "Cedar", "Pine", "Elm", "Washington", "Lake", "Hill", "Park", "Main",
           "Church", "Spring", "Ridge", "Meadow", "Forest", "River", "Sunset", "Highland", "Mill",
           "Walnut", "Chestnut", "Willow", "Jefferson", "Lincoln", "Madison", "Franklin", "Adams",
           "Jackson", "Cherry", "Birch", "Dogwood", "Hickory", "Laurel", "Magnolia", "Poplar"]
SUFFIXES = [("Street", "St"), ("Avenue", "Ave"), ("Road", "Rd"), ("Drive", "Dr"), ("Lane", "Ln"),
            ("Court", "Ct"), ("Place", "Pl"), ("Boulevard", "Blvd"), ("Terrace", "Ter"), ("Circle", "Cir")]
DIRECTIONS = [("North", "N"), ("South", "S"), ("East", "E"), ("West", "W")]
TOWNS = [("Springfield", "IL", "62701"), ("Springfield", "MA", "01103"), ("Albany", "NY", "12207"),
         ("Madison", "WI", "53703"), ("Salem", "OR", "97301"), ("Dover", "DE", "19901"),
         ("Austin", "TX", "78701"), ("Boise", "ID", "83702"), ("Helena", "MT", "59601"),
         ("Trenton", "NJ", "08608"), ("Lansing", "MI", "48933"), ("Denver", "CO", "80202"),
         ("Raleigh", "NC", "27601"), ("Topeka", "KS", "66603"), ("Augusta", "ME", "04330"),
         ("Columbus", "OH", "43215"), ("Richmond", "VA", "23219"), ("Phoenix", "AZ", "85003"),
         ("Olympia", "WA", "98501"), ("Concord", "NH", "03301")]
MIDDLES = "ABCDEFGHJKLMNPRSTW"


class Person:
    def __init__(self, first, middle, last, house, street, suffix, direction, town, zip_ext, phone):
        self.first, self.middle, self.last = first, middle, last
        self.house, self.street, self.suffix, self.direction = house, street, suffix, direction
        self.town, self.zip_ext, self.phone = town, zip_ext, phone
        self.tag = ""

    def door(self):
        return (self.house, self.street, self.suffix[1], self.direction[1] if self.direction else "", self.town[2])

    def street_line(self, long_words=False, extra_blank=False):
        words = [self.house]
        if self.direction:
            words.append(self.direction[0] if long_words else self.direction[1])
        words.append(self.street)
        words.append(self.suffix[0] if long_words else self.suffix[1])
        return ("  " if extra_blank else " ").join(words)

    def row(self, **over):
        f = dict(tag=self.tag, first=self.first, middle=self.middle, last=self.last,
                 street=self.street_line(long_words=self.long_words), city=self.town[0], state=self.town[1],
                 zip=self.town[2], zip_ext=self.zip_ext, phone=self.phone)
        f.update(over)
        return f


def main():
    out = sys.argv[1]
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 25)
    firsts = list(FIRST) + list(ACCENTED_FIRST)
    lasts = LAST + list(ACCENTED_LAST)
    doors = set()
    phones = set()

    def new_phone():
        while True:
            p = "%03d%03d%04d" % (rng.randint(201, 989), rng.randint(200, 999), rng.randint(0, 9999))
            if p not in phones:
                phones.add(p)
                return p

    def make(first=None, last=None, street=None, house=None, town=None, suffix=None, direction=None):
        for _ in range(1000):
            p = Person(first or rng.choice(firsts), rng.choice(MIDDLES) if rng.random() < 0.4 else "",
                       last or rng.choice(lasts), house or str(rng.randint(1, 999)),
                       street or rng.choice(STREETS), suffix or rng.choice(SUFFIXES),
                       direction if direction is not None else (rng.choice(DIRECTIONS) if rng.random() < 0.15 else None),
                       town or rng.choice(TOWNS), "%04d" % rng.randint(0, 9999) if rng.random() < 0.5 else "",
                       new_phone() if rng.random() < 0.8 else "")
            p.long_words = rng.random() < 0.3
            if p.door() not in doors:
                doors.add(p.door())
                return p
            house = None
        raise SystemExit("no free door")

    people = []
    # Namesakes next door: the same name at 12 and 14 of one street.
    oak = (SUFFIXES[0], TOWNS[0])
    for first, last in [("Robert", "Smith"), ("Mary", "Jones"), ("William", "Brown"), ("Elizabeth", "Taylor"),
                        ("James", "Miller"), ("Susan", "Clark"), ("Thomas", "Hill"), ("Karen", "Adams")]:
        street = rng.choice(STREETS) if people else "Oak"
        for house in ("12", "14"):
            people.append(make(first, last, street, house, oak[1], oak[0], direction=None))
    # The same first name on one street, and the same last name in one zip code.
    for _ in range(20):
        first, street, town = rng.choice(firsts), rng.choice(STREETS), rng.choice(TOWNS)
        suffix = rng.choice(SUFFIXES)
        for _ in range(2):
            people.append(make(first, None, street, None, town, suffix, direction=None))
    for _ in range(30):
        last, town = rng.choice(lasts), rng.choice(TOWNS)
        for _ in range(rng.randint(2, 3)):
            people.append(make(None, last, None, None, town))
    # Households: two to four different people at one door.
    households = []
    for k in range(1, 16):
        head = make()
        members = [head]
        used = {head.first[0]}
        for _ in range(rng.randint(1, 3)):
            first = rng.choice([f for f in firsts if f[0] not in used])
            used.add(first[0])
            m = Person(first, "", head.last if rng.random() < 0.7 else rng.choice(lasts), head.house, head.street,
                       head.suffix, head.direction, head.town, head.zip_ext, new_phone())
            # One household writes its door in words once, in short once.
            m.long_words = not head.long_words if k == 1 else head.long_words
            members.append(m)
        for m in members:
            m.tag = "H%d" % k
        households.append(members)
    while len(people) < 2000 - sum(len(h) for h in households):
        people.append(make())
    everyone = people + [m for h in households for m in h]
    rng.shuffle(everyone)

    # Planted duplicates: a second address of a person, written another way.
    kinds = ["case", "accents", "street words", "zip extension", "nickname", "initial", "middle initial",
             "extra blank"]
    singles = [p for p in everyone if not p.tag]
    rng.shuffle(singles)
    planted = []
    for k in range(1, 41):
        kind = kinds[(k - 1) % len(kinds)]

        def pick(ok):
            for i, p in enumerate(singles):
                if ok(p):
                    return singles.pop(i)
            raise SystemExit("no person for " + kind)

        if kind == "accents":
            if k % 2:
                p = pick(lambda p: p.last in ACCENTED_LAST)
                dup = p.row(last=ACCENTED_LAST[p.last])
            else:
                p = pick(lambda p: p.first in ACCENTED_FIRST)
                dup = p.row(first=ACCENTED_FIRST[p.first])
        elif kind == "case":
            p = pick(lambda p: True)
            dup = p.row(first=p.first.upper(), last=p.last.upper(), street=p.street_line(p.long_words).upper())
        elif kind == "street words":
            p = pick(lambda p: True)
            dup = p.row(street=p.street_line(not p.long_words))
        elif kind == "zip extension":
            p = pick(lambda p: p.zip_ext != "")
            dup = p.row(zip_ext="")
        elif kind == "nickname":
            p = pick(lambda p: FIRST.get(p.first))
            dup = p.row(first=rng.choice(FIRST[p.first]))
        elif kind == "initial":
            p = pick(lambda p: True)
            dup = p.row(first=p.first[0] + ("." if k % 2 else ""))
        elif kind == "middle initial":
            p = pick(lambda p: p.middle != "")
            dup = p.row(middle="")
        else:
            p = pick(lambda p: True)
            dup = p.row(first=" " + p.first, street=p.street_line(p.long_words, extra_blank=True))
        p.tag = "P%d" % k
        dup["tag"] = p.tag
        dup["phone"] = "" if k % 3 == 0 else dup["phone"]
        planted.append(dup)
    rows = [p.row() for p in everyone]
    # The second addresses came later: typed again or imported.
    for dup in planted:
        rows.insert(rng.randint(len(rows) // 2, len(rows)), dup)

    columns = ["tag", "first", "middle", "last", "street", "city", "state", "zip", "zip_ext", "phone"]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\t".join(columns) + "\n")
        for r in rows:
            f.write("\t".join(r[c] for c in columns) + "\n")


if __name__ == "__main__":
    main()
